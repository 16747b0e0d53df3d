#include "settle/chart_data.h"

#include <QStringList>
#include <QVariant>

#include "store/database.h"
#include "core/texts.h"

namespace settle {

namespace {

// The condition on the worker table w for the scope, with its binds appended.
QString workerCondition(const ChartScope& scope, QVariantList& binds) {
    if (!scope.workerIds.isEmpty()) {
        QStringList marks;
        for (int id : scope.workerIds) {
            marks << QStringLiteral("?");
            binds << id;
        }
        return QStringLiteral("w.id IN (%1)").arg(marks.join(QLatin1Char(',')));
    }
    return scope.node.sqlCondition(binds);
}

QString andWhere(const QString& condition) {
    return condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition;
}

// The day of a stored date, or its month as "yyyy-mm". The cast lets one text serve both engines: the
// file keeps days as text, the server as dates, which it writes in ISO order.
QString bucket(const QString& column, bool byMonth) {
    return byMonth ? QStringLiteral("substr(CAST(%1 AS TEXT), 1, 7)").arg(column) : column;
}

QDate bucketDate(const QString& text) {
    return text.size() == 7 ? texts::fromEdDate(text + QStringLiteral("-01")) : texts::fromEdDate(text);
}

// The wages, rewards and penalties of the period, one row per amount, as (id, amount).
QString payRows() {
    return QStringLiteral(
        "SELECT id, salary_day AS amount FROM salary WHERE day >= ? AND day <= ?"
        " UNION ALL SELECT id, money FROM JK WHERE jkdate >= ? AND jkdate <= ?");
}

}  // namespace

bool chartsByMonth(const QDate& first, const QDate& last) {
    return first.daysTo(last) >= kDailyChartDays;
}

QVector<ChartPoint> loadWageCurve(Database& db, const ChartScope& scope) {
    const bool byMonth = chartsByMonth(scope.first, scope.last);
    QVariantList binds{texts::edDate(scope.first), texts::edDate(scope.last)};
    const QString condition = workerCondition(scope, binds);
    const QString key = bucket(QStringLiteral("s.day"), byMonth);
    Query q =
        db.query(QStringLiteral("SELECT %1, sum(s.salary_day) FROM salary s JOIN worker w ON w.id = s.id"
                                " WHERE s.day >= ? AND s.day <= ?%2 GROUP BY %1 ORDER BY %1")
                     .arg(key, andWhere(condition)),
                 binds);
    QVector<ChartPoint> points;
    while (q.next()) points.push_back({bucketDate(q.text(0)), q.value(1).toDouble()});
    return points;
}

QVector<NamedCurve> loadWorkloadCurves(Database& db, const ChartScope& scope) {
    const bool byMonth = chartsByMonth(scope.first, scope.last);
    QVariantList binds{texts::edDate(scope.first), texts::edDate(scope.last)};
    const QString condition = workerCondition(scope, binds);
    const QString key = bucket(QStringLiteral("s.day"), byMonth);
    Query q = db.query(
        QStringLiteral(
            "SELECT c.class_name, s.unt, %1, sum(s.worknum) FROM salary s JOIN worker w ON w.id = s.id"
            " JOIN worker_class c ON c.class_id = w.class_worker"
            " WHERE s.day >= ? AND s.day <= ? AND s.worknum > 0%2"
            " GROUP BY c.rowid, c.class_name, s.unt, %1 ORDER BY c.rowid, s.unt, %1")
            .arg(key, andWhere(condition)),
        binds);
    QVector<NamedCurve> curves;
    while (q.next()) {
        const QString name = QStringLiteral("%1（%2）").arg(q.text(0), q.text(1));
        if (curves.isEmpty() || curves.back().name != name) curves.push_back({name, {}});
        curves.back().points.push_back({bucketDate(q.text(2)), q.value(3).toDouble()});
    }
    return curves;
}

QVector<NamedSum> loadPayByJobType(Database& db, const ChartScope& scope) {
    const QString from = texts::edDate(scope.first), to = texts::edDate(scope.last);
    QVariantList binds{from, to, from, to};
    const QString condition = workerCondition(scope, binds);
    Query q = db.query(QStringLiteral("SELECT coalesce(c.class_name, '未分类'), sum(p.amount) FROM (%1) p"
                                      " JOIN worker w ON w.id = p.id"
                                      " LEFT JOIN worker_class c ON c.class_id = w.class_worker"
                                      " WHERE p.amount IS NOT NULL%2"
                                      " GROUP BY c.class_id, c.class_name ORDER BY 2 DESC")
                           .arg(payRows(), andWhere(condition)),
                       binds);
    QVector<NamedSum> sums;
    while (q.next()) sums.push_back({q.text(0), q.value(1).toDouble()});
    return sums;
}

QVector<NamedSum> loadTopPay(Database& db, const ChartScope& scope, int limit) {
    const QString from = texts::edDate(scope.first), to = texts::edDate(scope.last);
    QVariantList binds{from, to, from, to};
    const QString condition = workerCondition(scope, binds);
    binds << limit;
    Query q = db.query(QStringLiteral("SELECT w.name_worker, sum(p.amount) FROM (%1) p"
                                      " JOIN worker w ON w.id = p.id"
                                      " WHERE p.amount IS NOT NULL%2"
                                      " GROUP BY w.id, w.name_worker ORDER BY 2 DESC, w.id LIMIT ?")
                           .arg(payRows(), andWhere(condition)),
                       binds);
    QVector<NamedSum> sums;
    while (q.next()) sums.push_back({q.text(0), q.value(1).toDouble()});
    return sums;
}

}  // namespace settle

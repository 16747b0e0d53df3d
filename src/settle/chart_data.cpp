#include "settle/chart_data.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <map>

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

// The salary rows joined to their workers (w.id = s.id goes in the condition). For everyone, or a job
// type, the rows are read along the day index with each one's worker looked up, which keeps them in day
// order; chosen workers' rows are sought through each one's own index. CROSS JOIN keeps the embedded
// engine to that order.
QString salaryOfWorkers(const ChartScope& scope) {
    return scope.workerIds.isEmpty() ? QStringLiteral("salary s CROSS JOIN worker w")
                                     : QStringLiteral("worker w CROSS JOIN salary s");
}

// The points of days added up by month when the period is long.
QVector<ChartPoint> addedByMonth(const QVector<ChartPoint>& days) {
    QVector<ChartPoint> months;
    for (const ChartPoint& p : days) {
        const QDate month(p.day.year(), p.day.month(), 1);
        if (months.isEmpty() || months.back().day != month) months.push_back({month, 0});
        months.back().value += p.value;
    }
    return months;
}

}  // namespace

// Each table is summed per worker along his own index, one pass each, and the sums are met here: a
// union of both tables summed in one statement had to sort every row of the period first.
QVector<WorkerPay> loadWorkerPay(Database& db, const ChartScope& scope) {
    const QVariantList period{texts::edDate(scope.first), texts::edDate(scope.last)};
    QHash<int, double> sums;
    for (const QString& sql : {QStringLiteral("SELECT id, sum(salary_day) FROM salary"
                                              " WHERE day >= ? AND day <= ? GROUP BY id"),
                               QStringLiteral("SELECT id, sum(money) FROM JK"
                                              " WHERE jkdate >= ? AND jkdate <= ? GROUP BY id")}) {
        Query q = db.query(sql, period);
        while (q.next())
            if (!q.isNull(1)) sums[q.integer(0)] += q.number(1);
    }
    QVariantList binds;
    const QString condition = workerCondition(scope, binds);
    Query q = db.query(QStringLiteral("SELECT w.id, w.name_worker, c.class_id, c.class_name FROM worker w"
                                      " LEFT JOIN worker_class c ON c.class_id = w.class_worker%1"
                                      " ORDER BY w.rowid")
                           .arg(condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition),
                       binds);
    QVector<WorkerPay> out;
    while (q.next()) {
        const auto found = sums.constFind(q.integer(0));
        if (found == sums.constEnd()) continue;
        const bool classified = !q.isNull(2);
        out.push_back({q.integer(0), q.text(1), classified ? q.integer(2) : -1,
                       classified ? q.text(3) : QStringLiteral("未分类"), found.value()});
    }
    return out;
}

bool chartsByMonth(const QDate& first, const QDate& last) {
    return first.daysTo(last) >= kDailyChartDays;
}

QVector<ChartPoint> loadWageCurve(Database& db, const ChartScope& scope) {
    QVariantList binds{texts::edDate(scope.first), texts::edDate(scope.last)};
    const QString condition = workerCondition(scope, binds);
    // By day in the index's order, so the sums are made in passing without sorting the rows; months are
    // added up here.
    Query q = db.query(QStringLiteral("SELECT s.day, sum(s.salary_day) FROM %1"
                                      " WHERE w.id = s.id AND s.day >= ? AND s.day <= ?%2"
                                      " GROUP BY s.day ORDER BY s.day")
                           .arg(salaryOfWorkers(scope), andWhere(condition)),
                       binds);
    QVector<ChartPoint> points;
    while (q.next())
        if (!q.isNull(1)) points.push_back({texts::fromEdDate(q.text(0).left(10)), q.number(1)});
    return chartsByMonth(scope.first, scope.last) ? addedByMonth(points) : points;
}

QVector<NamedCurve> loadWorkloadCurves(Database& db, const ChartScope& scope) {
    QVariantList binds;
    QStringList jobTypeNames, sums;
    {
        Query q = db.query(QStringLiteral("SELECT class_id, class_name FROM worker_class ORDER BY rowid"));
        while (q.next()) {
            binds << q.integer(0);
            jobTypeNames << q.text(1);
            sums << QStringLiteral("sum(CASE WHEN w.class_worker = ? THEN s.worknum END)");
        }
    }
    if (sums.isEmpty()) return {};
    binds << texts::edDate(scope.first) << texts::edDate(scope.last);
    const QString condition = workerCondition(scope, binds);
    // A column per job type, the rows by day and method in the index's order: the sums are made in
    // passing, where grouping by job type too would sort every row of the period first.
    Query q = db.query(QStringLiteral("SELECT s.day, s.unt, %1 FROM %2"
                                      " WHERE w.id = s.id AND s.day >= ? AND s.day <= ? AND s.worknum > 0%3"
                                      " GROUP BY s.day, s.unt ORDER BY s.day, s.unt")
                           .arg(sums.join(QStringLiteral(", ")), salaryOfWorkers(scope), andWhere(condition)),
                       binds);
    std::map<std::pair<int, QString>, QVector<ChartPoint>> points;  // by job type and method
    while (q.next()) {
        const QDate day = texts::fromEdDate(q.text(0).left(10));
        for (int t = 0; t < jobTypeNames.size(); ++t)
            if (!q.isNull(2 + t)) points[{t, q.text(1)}].push_back({day, q.number(2 + t)});
    }
    const bool byMonth = chartsByMonth(scope.first, scope.last);
    QVector<NamedCurve> curves;
    for (const auto& [key, days] : points)
        curves.push_back({QStringLiteral("%1（%2）").arg(jobTypeNames[key.first], key.second),
                          byMonth ? addedByMonth(days) : days});
    return curves;
}

QVector<NamedSum> loadPayByJobType(Database& db, const ChartScope& scope) {
    return payByJobType(loadWorkerPay(db, scope));
}

QVector<NamedSum> payByJobType(const QVector<WorkerPay>& pay) {
    QVector<NamedSum> sums;
    QHash<int, int> at;  // job type to its place in sums
    for (const WorkerPay& w : pay) {
        auto found = at.constFind(w.jobType);
        if (found == at.constEnd()) {
            found = at.insert(w.jobType, int(sums.size()));
            sums.push_back({w.jobTypeName, 0});
        }
        sums[found.value()].value += w.pay;
    }
    std::stable_sort(sums.begin(), sums.end(),
                     [](const NamedSum& a, const NamedSum& b) { return a.value > b.value; });
    return sums;
}

QVector<NamedSum> loadTopPay(Database& db, const ChartScope& scope, int limit) {
    return topPay(loadWorkerPay(db, scope), limit);
}

QVector<NamedSum> topPay(QVector<WorkerPay> pay, int limit) {
    // Equal pay in id order.
    std::stable_sort(pay.begin(), pay.end(), [](const WorkerPay& a, const WorkerPay& b) {
        return a.pay != b.pay ? a.pay > b.pay : a.id < b.id;
    });
    QVector<NamedSum> sums;
    for (int i = 0; i < pay.size() && i < limit; ++i) sums.push_back({pay[i].name, pay[i].pay});
    return sums;
}

}  // namespace settle

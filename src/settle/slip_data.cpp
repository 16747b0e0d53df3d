#include "settle/slip_data.h"

#include <QSet>
#include <QVariant>

#include "store/database.h"
#include "core/texts.h"

namespace settle {

QHash<int, QString> loadJobTypeNames(Database& db) {
    QHash<int, QString> names;
    Query q =
        db.query(QStringLiteral("SELECT w.id, c.class_name FROM worker w"
                                " JOIN worker_class c ON c.class_id = w.class_worker"));
    while (q.next()) names.insert(q.integer(0), q.text(1));
    return names;
}

QHash<int, QVector<DetailRow>> loadPersonalDetails(Database& db, const QVector<int>& workerIds,
                                                   const QDate& first, const QDate& last) {
    QHash<int, QVector<DetailRow>> details;
    if (workerIds.isEmpty()) return details;
    const QSet<int> wanted(workerIds.cbegin(), workerIds.cend());
    const QVariantList binds = {texts::edDate(first), texts::edDate(last)};
    // The period's rows of everyone along the day index, kept for the workers asked about: one pass
    // whatever their number, where a statement per worker would cost a round trip each on a server.
    {
        Query q = db.query(QStringLiteral("SELECT id, day, unt, worknum, salary_day FROM salary"
                                          " WHERE day >= ? AND day <= ? ORDER BY id, day, rowid"),
                           binds);
        while (q.next()) {
            const int id = q.integer(0);
            if (!wanted.contains(id)) continue;
            DetailRow row;
            row.storedDate = q.text(1);
            row.type = q.text(2);
            const QVariant worknum = q.value(3);
            if (!worknum.isNull() && worknum.toDouble() > 0) row.workload = worknum.toDouble();
            const QVariant wage = q.value(4);
            if (!wage.isNull()) row.amount = wage.toDouble();
            details[id].push_back(row);
        }
    }
    {
        Query q = db.query(QStringLiteral("SELECT id, jkdate, money, expn FROM JK"
                                          " WHERE jkdate >= ? AND jkdate <= ? ORDER BY id, jkdate, rowid"),
                           binds);
        while (q.next()) {
            const int id = q.integer(0);
            if (!wanted.contains(id)) continue;
            DetailRow row;
            row.storedDate = q.text(1);
            const QVariant money = q.value(2);
            row.type =
                !money.isNull() && money.toDouble() > 0 ? QStringLiteral("奖励") : QStringLiteral("扣罚");
            if (!money.isNull()) row.amount = money.toDouble();
            row.explanation = q.text(3);
            details[id].push_back(row);
        }
    }
    return details;
}

}  // namespace settle

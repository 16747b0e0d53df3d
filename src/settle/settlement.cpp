#include "settle/settlement.h"

#include <QHash>
#include <QVariant>

#include <utility>

#include "store/database.h"
#include "store/dialect.h"
#include "store/texts.h"

namespace settle {

namespace {

std::optional<double> sumOf(const QVariant& sum) {
    if (sum.isNull()) return std::nullopt;
    return sum.toDouble();
}

QString cellOf(const std::optional<double>& value) {
    return value ? texts::generalNumber(*value) : QString();
}

// The net pay adds up the amounts as the list shows them (15 significant digits), so it is exactly
// what the user reads in the row and not the last binary digits of the sums behind them.
double shownValue(const std::optional<double>& value) {
    return value ? texts::generalNumber(*value).toDouble() : 0.0;
}

SettlementRow makeRow(int workerId, const QString& name, const QVariant& workload, const QVariant& baseWage,
                      const QVariant& rewards, const QVariant& penalties) {
    SettlementRow row;
    row.workerId = workerId;
    row.name = name;
    if (!workload.isNull() && workload.toDouble() > 0) row.workload = workload.toDouble();
    row.baseWage = sumOf(baseWage);
    row.rewards = sumOf(rewards);
    row.penalties = sumOf(penalties);
    row.netPay = 0;
    row.netPay += shownValue(row.baseWage);
    row.netPay += shownValue(row.rewards);
    row.netPay += shownValue(row.penalties);
    return row;
}

QString dateText(const QDate& d) {
    return texts::edDate(d);
}

// A stored date shown as yyyy/m/d; a text that is no date is shown as stored.
QString shownDate(const QString& stored) {
    const QDate d = texts::fromEdDate(stored);
    return d.isValid() ? texts::shortDate(d) : stored;
}

}  // namespace

QString SettlementRow::shownName() const {
    return former ? name + QStringLiteral("（离职）") : name;
}

QStringList SettlementRow::cells() const {
    return {shownName(),     cellOf(workload),  cellOf(baseWage),
            cellOf(rewards), cellOf(penalties), netPay != 0 ? texts::generalNumber(netPay) : QString()};
}

QString DetailRow::dateText() const {
    return shownDate(storedDate);
}

QStringList DetailRow::cells() const {
    return {type, cellOf(workload), cellOf(amount), explanation};
}

QVector<int> Settlement::workerIds() const {
    QVector<int> ids;
    ids.reserve(rows.size());
    for (const SettlementRow& r : rows) ids.push_back(r.workerId);
    return ids;
}

QString Settlement::totalText() const {
    return QStringLiteral("实发合计:") + texts::money(total);
}

Settlement loadSettlement(Database& db, const WorkerNode& node, const QDate& first, const QDate& last,
                          const std::function<void()>& step) {
    QVariantList binds = {dateText(first), dateText(last)};
    const QString condition = node.sqlCondition(binds);

    // Two statements for the whole list instead of four per worker; the wages' one is written for each
    // engine (see Dialect::settlementSums).
    struct Sums {
        QVariant rewards, penalties;
    };
    QHash<int, Sums> bonus;
    {
        // The records of the period, read in one pass along the index and summed per worker; workers
        // without records are simply not in the table.
        Query q = db.keptQuery(QStringLiteral("SELECT id, sum(CASE WHEN money > 0 THEN money END),"
                                              " sum(CASE WHEN money < 0 THEN money END)"
                                              " FROM JK WHERE jkdate >= ? AND jkdate <= ? GROUP BY id"),
                               {binds[0], binds[1]});
        while (q.next()) bonus.insert(q.integer(0), Sums{q.value(1), q.value(2)});
    }
    if (step) step();

    Settlement result;
    {
        // A former worker (worker_left) is listed only for a period in which he has rows.
        Query q = db.keptQuery(db.dialect().settlementSums(condition), binds);
        while (q.next()) {
            const int id = q.integer(0);
            if (q.integer(5) != 0 && q.integer(4) == 0 && !bonus.contains(id)) continue;
            const Sums b = bonus.value(id);
            result.rows.push_back(makeRow(id, q.text(1), q.value(2), q.value(3), b.rewards, b.penalties));
            result.rows.back().former = q.integer(5) != 0;
            // Per worker, so that a long period shows its progress.
            if (step) step();
        }
    }

    for (const SettlementRow& r : std::as_const(result.rows)) result.total += r.netPay;
    return result;
}

QVector<DetailRow> loadPersonalDetail(Database& db, int workerId, const QDate& first, const QDate& last) {
    QVector<DetailRow> rows;
    const QVariantList binds = {workerId, dateText(first), dateText(last)};
    {
        Query q = db.query(QStringLiteral("SELECT day, unt, worknum, salary_day FROM salary"
                                          " WHERE id = ? AND day >= ? AND day <= ? ORDER BY day, rowid"),
                           binds);
        while (q.next()) {
            DetailRow row;
            row.storedDate = q.text(0);
            row.type = q.text(1);
            const QVariant worknum = q.value(2);
            if (!worknum.isNull() && worknum.toDouble() > 0) row.workload = worknum.toDouble();
            row.amount = sumOf(q.value(3));
            rows.push_back(row);
        }
    }
    {
        // Records of one day keep the order in which they were entered.
        Query q =
            db.query(QStringLiteral("SELECT jkdate, money, expn FROM JK"
                                    " WHERE id = ? AND jkdate >= ? AND jkdate <= ? ORDER BY jkdate, rowid"),
                     binds);
        while (q.next()) {
            DetailRow row;
            row.storedDate = q.text(0);
            const QVariant money = q.value(1);
            const bool reward = !money.isNull() && money.toDouble() > 0;
            row.type = reward ? QStringLiteral("奖励") : QStringLiteral("扣罚");
            row.amount = sumOf(money);
            row.explanation = q.text(2);
            rows.push_back(row);
        }
    }
    return rows;
}

QString detailTitle(const QString& workerName, bool selected) {
    return selected ? workerName + QStringLiteral("明细表") : QStringLiteral("个人明细表");
}

}  // namespace settle

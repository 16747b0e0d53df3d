#include "settle/settlement.h"

#include <QHash>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

#include "store/change_log.h"
#include "store/closing.h"
#include "store/database.h"
#include "store/dialect.h"
#include "core/texts.h"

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
                      const QVariant& rewards, const QVariant& penalties, const QVariant& advances) {
    SettlementRow row;
    row.workerId = workerId;
    row.name = name;
    if (!workload.isNull() && workload.toDouble() > 0) row.workload = workload.toDouble();
    row.baseWage = sumOf(baseWage);
    row.rewards = sumOf(rewards);
    row.penalties = sumOf(penalties);
    row.advances = sumOf(advances);
    row.netPay = 0;
    row.netPay += shownValue(row.baseWage);
    row.netPay += shownValue(row.rewards);
    row.netPay += shownValue(row.penalties);
    row.netPay -= shownValue(row.advances);
    // Shown values that cancel leave binary dust (300.3 + 20 - 320.3 is 5.7e-14, which would show as
    // such): no amount here has a meaning below a billionth, and a carried amount is the figure shown.
    row.netPay = texts::generalNumber(std::round(row.netPay * 1e9) / 1e9).toDouble();
    if (row.netPay == 0) row.netPay = 0;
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
    return {shownName(),
            cellOf(workload),
            cellOf(baseWage),
            cellOf(rewards),
            cellOf(penalties),
            cellOf(advances),
            netPay != 0 ? texts::generalNumber(netPay) : QString()};
}

QStringList settlementColumns() {
    return {QStringLiteral("姓名"), QStringLiteral("工作量"), QStringLiteral("基本工资"), QStringLiteral("奖励"),
            QStringLiteral("扣罚"), QStringLiteral("借支"),   QStringLiteral("实发工资")};
}

bool anyAdvance(const QVector<SettlementRow>& rows) {
    for (const SettlementRow& r : rows)
        if (r.advances) return true;
    return false;
}

bool Settlement::hasAdvances() const {
    return anyAdvance(rows);
}

bool anyAdvance(const QVector<DetailRow>& rows) {
    for (const DetailRow& r : rows)
        if (r.advance) return true;
    return false;
}

QString DetailRow::dateText() const {
    return workLine ? QString() : shownDate(storedDate);
}

QString DetailRow::note() const {
    return reason.isEmpty()        ? explanation
           : explanation.isEmpty() ? reason
                                   : reason + QStringLiteral("：") + explanation;
}

QStringList DetailRow::cells(bool withAdvances) const {
    const QString text = note();
    if (withAdvances) return {type, cellOf(workload), cellOf(amount), cellOf(advance), text};
    return {type, cellOf(workload), cellOf(amount), text};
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
    QHash<int, QVariant> advances;
    {
        Query q = db.keptQuery(QStringLiteral("SELECT id, sum(money) FROM advance"
                                              " WHERE addate >= ? AND addate <= ? GROUP BY id"),
                               {binds[0], binds[1]});
        while (q.next()) advances.insert(q.integer(0), q.value(1));
    }
    if (step) step();

    Settlement result;
    {
        // A former worker (worker_left) is listed only for a period in which he has rows.
        Query q = db.keptQuery(db.dialect().settlementSums(condition), binds);
        while (q.next()) {
            const int id = q.integer(0);
            if (q.integer(5) != 0 && q.integer(4) == 0 && !bonus.contains(id) && !advances.contains(id))
                continue;
            const Sums b = bonus.value(id);
            result.rows.push_back(
                makeRow(id, q.text(1), q.value(2), q.value(3), b.rewards, b.penalties, advances.value(id)));
            result.rows.back().former = q.integer(5) != 0;
            // Per worker, so that a long period shows its progress.
            if (step) step();
        }
    }

    {
        // A monthly wage is paid once a month; more than one in a month is most often a day copied or
        // typed twice. The period's monthly rows are few: read them and count per worker and month.
        // For a period of up to a quarter they are found along the day index, which holds the method
        // and the amount, so no row is looked up; for a longer one through the method's index, which
        // holds every monthly row of the file but reads fewer than the period's rows (day || '' keeps
        // the engines off the day index). On ten years of 500 workers: a month 7 ms against 47 ms, a
        // year 51 ms against 123 ms.
        QHash<int, QHash<QString, int>> monthly;
        const QString dayColumn = first.daysTo(last) <= 92 ? QStringLiteral("day") : QStringLiteral("day || ''");
        Query q = db.keptQuery(QStringLiteral("SELECT id, day FROM salary WHERE %1 >= ? AND %1 <= ?"
                                              " AND unt = ? AND salary_day <> 0")
                                   .arg(dayColumn),
                               {binds[0], binds[1], QStringLiteral("月固定工资")});
        while (q.next()) {
            const QDate day = texts::fromEdDate(q.text(1).left(10));
            ++monthly[q.integer(0)][QStringLiteral("%1/%2").arg(day.year()).arg(day.month())];
        }
        for (SettlementRow& r : result.rows) {
            const auto found = monthly.constFind(r.workerId);
            if (found == monthly.constEnd()) continue;
            for (auto m = found->constBegin(); m != found->constEnd(); ++m)
                if (m.value() > 1) r.monthlyWageRepeated << m.key();
            r.monthlyWageRepeated.sort();
        }
    }

    for (const SettlementRow& r : std::as_const(result.rows)) result.total += r.netPay;
    return result;
}

QHash<int, QVector<DetailRow>> loadPersonalDetails(Database& db, const QVector<int>& workerIds,
                                                   const QDate& first, const QDate& last,
                                                   WorkLines workLines) {
    QHash<int, QVector<DetailRow>> details;
    if (workerIds.isEmpty()) return details;
    // The workers as one bound list: three statements whether one worker's detail is asked for or the
    // slips of 500, each along the worker's index, where a statement per worker would cost a round trip
    // each on a server. Rows come by worker in date order and are dealt out per worker, so each keeps
    // that order; by worker first, the worker's index gives the order and only a day's rows are sorted.
    const QString ids = db.dialect().idList();
    const QVariantList binds = {jsonIdList(workerIds), dateText(first), dateText(last)};
    {
        Query q = db.query(QStringLiteral("SELECT id, day, unt, worknum, salary_day FROM salary"
                                          " WHERE id IN (%1) AND day >= ? AND day <= ?"
                                          " ORDER BY id, day, rowid")
                               .arg(ids),
                           binds);
        while (q.next()) {
            DetailRow row;
            row.storedDate = q.text(1);
            row.type = q.text(2);
            const QVariant worknum = q.value(3);
            if (!worknum.isNull() && worknum.toDouble() > 0) row.workload = worknum.toDouble();
            row.amount = sumOf(q.value(4));
            details[q.integer(0)].push_back(row);
        }
    }
    if (workLines == WorkLines::Included) {
        // Each day's lines go under the last wage row of that day.
        QHash<int, QHash<QString, QVector<DetailRow>>> lines;
        Query q = db.query(QStringLiteral("SELECT work_line.id, work_line.day, price_item.code, price_item.name,"
                                          " quantity, work_line.price, amount FROM work_line"
                                          " LEFT JOIN price_item ON price_item.pid = work_line.pid"
                                          " WHERE work_line.id IN (%1) AND work_line.day >= ? AND work_line.day <= ?"
                                          " ORDER BY work_line.day, seq")
                               .arg(ids),
                           binds);
        while (q.next()) {
            DetailRow row;
            row.storedDate = q.text(1);
            row.type = QStringLiteral("明细");
            row.workLine = true;
            row.explanation = QStringLiteral("%1 %2 × %3，单价 %4 = %5")
                                  .arg(q.text(2), q.text(3), texts::generalNumber(q.number(4)),
                                       texts::generalNumber(q.number(5)), texts::money(q.number(6)));
            lines[q.integer(0)][row.storedDate].push_back(row);
        }
        for (auto worker = lines.begin(); worker != lines.end(); ++worker) {
            QVector<DetailRow>& rows = details[worker.key()];
            QVector<DetailRow> withLines;
            for (int i = 0; i < rows.size(); ++i) {
                withLines.push_back(rows[i]);
                const bool lastOfDay = i + 1 == rows.size() || rows[i + 1].storedDate != rows[i].storedDate;
                if (lastOfDay) withLines += worker->take(rows[i].storedDate);
            }
            rows = std::move(withLines);
        }
    }
    {
        // Records of one day keep the order in which they were entered.
        Query q = db.query(QStringLiteral("SELECT JK.id, JK.jkdate, JK.money, JK.expn, reason.name FROM JK"
                                          " LEFT JOIN jk_reason ON jk_reason.jkid = JK.jkid"
                                          " LEFT JOIN reason ON reason.rid = jk_reason.rid"
                                          " WHERE JK.id IN (%1) AND JK.jkdate >= ? AND JK.jkdate <= ?"
                                          " ORDER BY JK.jkdate, JK.rowid")
                               .arg(ids),
                           binds);
        while (q.next()) {
            DetailRow row;
            row.storedDate = q.text(1);
            const QVariant money = q.value(2);
            const bool reward = !money.isNull() && money.toDouble() > 0;
            row.type = reward ? QStringLiteral("奖励") : QStringLiteral("扣罚");
            row.amount = sumOf(money);
            row.explanation = q.text(3);
            row.reason = q.text(4);
            details[q.integer(0)].push_back(row);
        }
    }
    {
        Query q = db.query(QStringLiteral("SELECT id, addate, money, expn FROM advance"
                                          " WHERE id IN (%1) AND addate >= ? AND addate <= ?"
                                          " ORDER BY addate, rowid")
                               .arg(ids),
                           binds);
        while (q.next()) {
            DetailRow row;
            row.storedDate = q.text(1);
            row.type = QStringLiteral("借支");
            row.advance = sumOf(q.value(2));
            row.explanation = q.text(3);
            details[q.integer(0)].push_back(row);
        }
    }
    return details;
}

QVector<DetailRow> loadPersonalDetail(Database& db, int workerId, const QDate& first, const QDate& last) {
    return loadPersonalDetails(db, {workerId}, first, last).value(workerId);
}

QVector<ReasonTotal> totalsByReason(Database& db, const QVector<int>& workerIds, const QDate& first,
                                    const QDate& last) {
    QVariantList binds = {dateText(first), dateText(last)};
    QString filter;
    if (!workerIds.isEmpty()) {
        filter = QStringLiteral(" AND JK.id IN (%1)").arg(db.dialect().idList());
        binds << jsonIdList(workerIds);
    }
    struct Sum {
        int count = 0;
        double rewards = 0, penalties = 0;
    };
    QHash<int, Sum> sums;  // by reason key, 0 for none
    Query q = db.query(QStringLiteral("SELECT coalesce(reason.rid, 0), JK.money FROM JK"
                                      " LEFT JOIN jk_reason ON jk_reason.jkid = JK.jkid"
                                      " LEFT JOIN reason ON reason.rid = jk_reason.rid"
                                      " WHERE JK.jkdate >= ? AND JK.jkdate <= ?") +
                           filter,
                       binds);
    while (q.next()) {
        Sum& s = sums[q.integer(0)];
        ++s.count;
        // Each amount as the lists show it, as the settlement adds them.
        const double money = q.isNull(1) ? 0.0 : shownValue(q.number(1));
        (money > 0 ? s.rewards : s.penalties) += money;
    }
    QVector<ReasonTotal> out;
    Query names = db.query(QStringLiteral("SELECT rid, name FROM reason ORDER BY rowid"));
    while (names.next())
        if (sums.contains(names.integer(0))) {
            const Sum s = sums.value(names.integer(0));
            out.push_back({names.text(1), s.count, s.rewards, s.penalties});
        }
    if (sums.contains(0)) {
        const Sum s = sums.value(0);
        out.push_back({QStringLiteral("（未注明）"), s.count, s.rewards, s.penalties});
    }
    return out;
}

QString reasonTotalsText(const QVector<ReasonTotal>& totals) {
    QStringList lines;
    double rewards = 0, penalties = 0;
    for (const ReasonTotal& t : totals) {
        QString line = QStringLiteral("%1：%2 条").arg(t.reason).arg(t.count);
        if (t.rewards != 0) line += QStringLiteral("，奖励 %1").arg(texts::money(t.rewards));
        if (t.penalties != 0) line += QStringLiteral("，扣罚 %1").arg(texts::money(t.penalties));
        lines << line;
        rewards += t.rewards;
        penalties += t.penalties;
    }
    if (lines.isEmpty()) return QStringLiteral("这段时间没有奖罚记录。");
    lines << QStringLiteral("奖励合计：%1").arg(texts::money(rewards))
          << QStringLiteral("扣罚合计：%1").arg(texts::money(penalties));
    return lines.join(QLatin1Char('\n'));
}

QVector<CarriedOver> carryOver(Database& db, const QVector<int>& workerIds, const QDate& first,
                               const QDate& last) {
    QVector<CarriedOver> carried;
    db.transaction([&] {
        carried.clear();
        // Read again under the write lock: what another clerk repaid or carried meanwhile counts, and a
        // second click finds nothing owed.
        const Settlement now = loadSettlement(db, allWorkersNode(), first, last);
        for (const SettlementRow& r : now.rows)
            if (workerIds.contains(r.workerId) && r.owes())
                carried.push_back({r.workerId, r.name, -r.netPay});
        if (carried.isEmpty()) return;
        closing::refuseIfClosed(db, last, QStringLiteral("把未扣完的借支结转到已结账的 %1").arg(texts::shortDate(last)));
        int key = db.scalar(QStringLiteral("SELECT coalesce(max(adid), 0) FROM advance")).toInt();
        Statement insert = db.prepare(
            QStringLiteral("INSERT INTO advance (adid, id, money, addate, expn) VALUES (?, ?, ?, ?, ?)"));
        const QDate next = last.addDays(1);
        QList<int> ids;
        QVector<changelog::Entry> logged;
        for (const CarriedOver& c : std::as_const(carried)) {
            insert.run({++key, c.workerId, -c.amount, dateText(last),
                        QStringLiteral("未扣完的借支结转下期（%1 借支）").arg(texts::shortDate(next))});
            insert.run({++key, c.workerId, c.amount, dateText(next),
                        QStringLiteral("上期结转（%1 至 %2 未扣完的借支）")
                            .arg(texts::shortDate(first), texts::shortDate(last))});
            ids.push_back(c.workerId);
            logged.push_back({changelog::kind::carryOver, c.workerId, last, QStringLiteral("借支结转"), {},
                              QStringLiteral("%1 扣回 %2，%3 借支 %2")
                                  .arg(dateText(last), texts::generalNumber(c.amount), dateText(next))});
        }
        changelog::write(db, logged);
        RecordsChange change = RecordsChange::of(ids, dateText(last));
        change.merge(RecordsChange::of(ids, dateText(next)));
        db.note(change);
    });
    return carried;
}

QString detailTitle(const QString& workerName, bool selected) {
    return selected ? workerName + QStringLiteral("明细表") : QStringLiteral("个人明细表");
}

QStringList ItemOutputRow::cells() const {
    return {item, worker, texts::generalNumber(quantity), texts::money(amount)};
}

QStringList itemOutputHeaders() {
    return {QStringLiteral("\u3000\u3000工\u3000序\u3000\u3000"), QStringLiteral("\u3000员\u3000工\u3000"),
            QStringLiteral("\u3000数量\u3000"), QStringLiteral("\u3000金额\u3000")};
}

QVector<ItemOutputRow> loadItemOutput(Database& db, const QVector<int>& workerIds, const QDate& first,
                                      const QDate& last) {
    QHash<int, int> order;
    for (int i = 0; i < workerIds.size(); ++i) order.insert(workerIds[i], i);
    struct Sum {
        int pid, worker;
        double quantity, amount;
    };
    QVector<Sum> sums;
    {
        // Read through the index on day: a month of every worker's lines, summed by the engine.
        Query q = db.query(QStringLiteral("SELECT pid, id, sum(quantity), sum(amount) FROM work_line"
                                          " WHERE day >= ? AND day <= ? GROUP BY pid, id"),
                           {dateText(first), dateText(last)});
        while (q.next())
            if (order.contains(q.integer(1))) sums.push_back({q.integer(0), q.integer(1), q.number(2), q.number(3)});
    }
    if (sums.isEmpty()) return {};
    QHash<int, std::pair<QString, QString>> items;  // pid: number, name
    {
        Query q = db.query(QStringLiteral("SELECT pid, code, name FROM price_item"));
        while (q.next()) items.insert(q.integer(0), {q.text(1), q.text(2)});
    }
    QHash<int, QString> names;
    {
        Query q = db.query(QStringLiteral("SELECT id, name_worker FROM worker"));
        while (q.next()) names.insert(q.integer(0), q.text(1));
    }
    auto numberOf = [&](int pid) { return items.value(pid, {QString::number(pid), QString()}).first; };
    std::sort(sums.begin(), sums.end(), [&](const Sum& a, const Sum& b) {
        if (a.pid != b.pid) {
            const QString x = numberOf(a.pid), y = numberOf(b.pid);
            // Numbers of digits alone compare as numbers: 2 before 10.
            if (x.size() != y.size() && !x.isEmpty() && !y.isEmpty() && x.at(0).isDigit() && y.at(0).isDigit())
                return x.size() < y.size();
            return x != y ? x < y : a.pid < b.pid;
        }
        return order.value(a.worker) < order.value(b.worker);
    });
    QVector<ItemOutputRow> rows;
    ItemOutputRow all{QStringLiteral("总计"), {}, 0, 0};
    int itemRow = -1;
    for (int i = 0; i < sums.size(); ++i) {
        const Sum& s = sums[i];
        if (i == 0 || sums[i - 1].pid != s.pid) {
            const auto item = items.value(s.pid, {QString::number(s.pid), QString()});
            rows.push_back({(item.first + QLatin1Char(' ') + item.second).trimmed(), QStringLiteral("合计"), 0, 0});
            itemRow = int(rows.size()) - 1;
        }
        rows.push_back({{}, names.value(s.worker), s.quantity, s.amount});
        rows[itemRow].quantity += s.quantity;
        rows[itemRow].amount += s.amount;
        all.quantity += s.quantity;
        all.amount += s.amount;
    }
    rows.push_back(all);
    return rows;
}

}  // namespace settle

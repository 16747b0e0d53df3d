#include "daily/day_document.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "store/change_log.h"
#include "store/closing.h"
#include "store/database.h"
#include "store/dialect.h"
#include "core/texts.h"

namespace {

Amount amountAt(const Query& q, int column) {
    return q.isNull(column) ? Amount() : Amount(q.number(column));
}

// One stored row as a text that compares equal exactly when the list would show the same row.
QString storedText(const StoredRow& row) {
    auto number = [](const Amount& a) { return a ? texts::generalNumber(*a) : QStringLiteral("null"); };
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(row.ord)
        .arg(row.unt.isNull() ? QStringLiteral("\x01") : row.unt.toString(), number(row.price),
             number(row.workload), number(row.wage));
}

// Whether the list would show the two amounts alike. Equal numbers are, whatever their text; the text
// is made only for the rare pair that differs in the last binary digits.
bool shownAlike(const Amount& a, const Amount& b) {
    if (!a || !b) return !a && !b;
    return *a == *b || texts::generalNumber(*a) == texts::generalNumber(*b);
}

// Whether a worker's stored rows of a day would show alike, in any order.
bool sameRows(const StoredRows& a, const StoredRows& b) {
    if (a.size() != b.size()) return false;
    if (a.isEmpty()) return true;
    if (a.size() == 1) {
        const StoredRow &x = a.front(), &y = b.front();
        return x.ord == y.ord && x.unt.isNull() == y.unt.isNull() && x.unt.toString() == y.unt.toString() &&
               shownAlike(x.price, y.price) && shownAlike(x.workload, y.workload) &&
               shownAlike(x.wage, y.wage);
    }
    auto texts = [](const StoredRows& rows) {
        QStringList out;
        for (const StoredRow& r : rows) out << storedText(r);
        out.sort();
        return out;
    };
    return texts(a) == texts(b);
}

StoredRow storedRowAt(const Query& q) {
    return {q.integer(1),   q.value(2),     amountAt(q, 3),
            amountAt(q, 4), amountAt(q, 5), q.value(6).toLongLong()};
}

// Bound text must never be a null QString: Qt would store NULL instead of an empty method.
QString notNull(const QString& text) {
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// The writes of one save, by kind, each in worker order.
struct DayWrites {
    QVector<int> removed;                        // workers whose rows of the day go
    QVector<StoredRow> amountsChanged, changed;  // by rowid: workload and wage alone, or all
    QVector<std::pair<int, StoredRow>> added;    // worker, row
    QVector<int> linesRemoved;                   // workers whose work lines of the day go
    QVector<std::pair<int, WorkLines>> linesAdded;  // worker, his lines of the day

    // A worker's one row is changed where it lies, found by the rowid read under the write lock: no index
    // lookup. A statement leaves the indexes of the columns it does not set alone: a new workload on a
    // day of the same method and price rewrites no entry of the method index.
    void writeTo(Database& db, const QString& edDate) const {
        if (!removed.isEmpty())
            db.exec(
                QStringLiteral("DELETE FROM salary WHERE day = ? AND id IN (%1)").arg(db.dialect().idList()),
                {edDate, jsonIdList(removed)});
        // The engine writes each kind in one go, the quickest way it has.
        RowWrite amounts{QStringLiteral("salary"),
                         {QStringLiteral("worknum"), QStringLiteral("salary_day"), QStringLiteral("rowid")},
                         QStringLiteral("rowid"),
                         {}};
        for (const StoredRow& r : amountsChanged) amounts.rows.append({*r.workload, *r.wage, r.rowid});
        db.writeRows(amounts);
        RowWrite all{QStringLiteral("salary"),
                     {QStringLiteral("ord"), QStringLiteral("unt"), QStringLiteral("salary_unt"),
                      QStringLiteral("worknum"), QStringLiteral("salary_day"), QStringLiteral("rowid")},
                     QStringLiteral("rowid"),
                     {}};
        for (const StoredRow& r : changed) all.rows.append({r.ord, r.unt, *r.price, *r.workload, *r.wage, r.rowid});
        db.writeRows(all);
        RowWrite add{QStringLiteral("salary"),
                     {QStringLiteral("ord"), QStringLiteral("id"), QStringLiteral("unt"), QStringLiteral("salary_unt"),
                      QStringLiteral("worknum"), QStringLiteral("salary_day"), QStringLiteral("day")},
                     {},
                     {}};
        for (const auto& [id, r] : added) add.rows.append({r.ord, id, r.unt, *r.price, *r.workload, *r.wage, edDate});
        db.writeRows(add);
        // A worker's lines are written whole: his old ones go and the new ones come in the order typed.
        if (!linesRemoved.isEmpty())
            db.exec(QStringLiteral("DELETE FROM work_line WHERE day = ? AND id IN (%1)").arg(db.dialect().idList()),
                    {edDate, jsonIdList(linesRemoved)});
        RowWrite lines{QStringLiteral("work_line"),
                       {QStringLiteral("day"), QStringLiteral("id"), QStringLiteral("seq"), QStringLiteral("pid"),
                        QStringLiteral("quantity"), QStringLiteral("price"), QStringLiteral("amount")},
                       {},
                       {}};
        for (const auto& [id, workLines] : linesAdded)
            for (int seq = 0; seq < workLines.size(); ++seq) {
                const WorkLine& l = workLines[seq];
                lines.rows.append({edDate, id, seq + 1, l.pid, l.quantity.value_or(0), l.price.value_or(0),
                                   l.amount.value_or(0)});
            }
        db.writeRows(lines);
    }
};

// The work lines of a day per worker id, in the order typed.
QHash<int, WorkLines> linesOf(Query& q) {
    QHash<int, WorkLines> lines;
    while (q.next())
        lines[q.integer(0)].push_back({q.integer(1), amountAt(q, 2), amountAt(q, 3), amountAt(q, 4)});
    return lines;
}

const QString kDayLines =
    QStringLiteral("SELECT id, pid, quantity, price, amount FROM work_line WHERE day = ? ORDER BY id, seq");

// The stored rows of a day per worker id.
QHash<int, StoredRows> storedRows(Database& db, const QString& edDate) {
    QHash<int, StoredRows> rows;
    Query q =
        db.query(QStringLiteral(
                     "SELECT id, ord, unt, salary_unt, worknum, salary_day, rowid FROM salary WHERE day = ?"),
                 {edDate});
    while (q.next()) rows[q.integer(0)].push_back(storedRowAt(q));
    return rows;
}

// What a save changed in one worker's day, for the change log: the fields that differ between the row
// shown before (the first stored one) and the row stored now, with their values before and after.
changelog::Entry dayChange(int workerId, const QDate& day, const StoredRows& before, const StoredRows& after) {
    auto values = [](const StoredRows& rows) {
        if (rows.isEmpty()) return QStringList(4, QString());
        const StoredRow& r = rows.front();
        return QStringList{r.unt.toString(), changelog::valueText(r.price), changelog::valueText(r.workload),
                           changelog::valueText(r.wage)};
    };
    static const QStringList names{QStringLiteral("计件方式"), QStringLiteral("单价"), QStringLiteral("工作量"),
                                   QStringLiteral("今日工资")};
    const QStringList was = values(before), now = values(after);
    QStringList fields, oldValues, newValues;
    for (int i = 0; i < names.size(); ++i) {
        if (was[i] == now[i] && !before.isEmpty() && !after.isEmpty()) continue;
        if (was[i].isEmpty() && now[i].isEmpty()) continue;
        fields << names[i];
        oldValues << was[i];
        newValues << now[i];
    }
    const QString joint = QStringLiteral(" / ");
    changelog::Entry e{changelog::kind::day, workerId, day, fields.join(QStringLiteral("、")),
                       before.isEmpty() ? QString() : oldValues.join(joint),
                       after.isEmpty() ? QString() : newValues.join(joint)};
    // A day kept in two rows was shown as its first and is stored as one now.
    if (before.size() > 1) e.oldValue += QStringLiteral("（共 %1 行）").arg(before.size());
    return e;
}

// The change of a worker's lines of a day as the log keeps it: each line as 编号 名称 × 数量 @ 单价.
changelog::Entry linesChange(int workerId, const QDate& day, const WorkLines& before, const WorkLines& after,
                             const PriceList& prices) {
    auto text = [&prices](const WorkLines& lines) {
        QStringList out;
        for (const WorkLine& l : lines)
            out << QStringLiteral("%1 × %2 @ %3")
                       .arg(prices.caption(l.pid), changelog::valueText(l.quantity), changelog::valueText(l.price));
        return out.join(QStringLiteral("；"));
    };
    return {changelog::kind::day, workerId, day, QStringLiteral("工序明细"), text(before), text(after)};
}

double median(QVector<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Whether a value is far from the usual one: more than five times it, or under a fifth.
bool farFrom(double value, double usual) {
    return value > 0 && usual > 0 && (value > 5 * usual || value < usual / 5);
}

}  // namespace

DayDocument::DayDocument(Database& db, QObject* parent) : QObject(parent), db_(db), sheet_(this) {}

void DayDocument::load(const QDate& date) {
    QVector<DayEntry> entries;
    QHash<int, int> entryOf;
    // Each worker's latest day comes with the roster, found through the per-worker index one worker at
    // a time: reading the whole salary table in day order would cost about a second on ten years of
    // data. The index on day serves the settlement too, and a second per-worker index would double what
    // every save writes. The pages this reads are the ones a save of a recent day writes, so the save
    // finds them read. The statements of a load are kept prepared, since every change of date runs them.
    {
        Query q = db_.keptQuery(db_.dialect().dayRoster());
        while (q.next()) {
            DayEntry e;
            e.workerId = q.integer(0);
            e.name = q.text(1);
            e.className = q.text(2);
            // A job type that no longer exists leaves the worker unclassified.
            e.classId = q.isNull(3) ? 0 : q.integer(3);
            e.lastUnt = q.text(4);
            e.lastPrice = amountAt(q, 5);
            // Worker ids are unique, so the first entry with an id is the only one.
            if (!entryOf.contains(e.workerId)) entryOf.insert(e.workerId, int(entries.size()));
            entries.push_back(std::move(e));
        }
    }

    const QString edDate = texts::edDate(date);
    {
        Query q = db_.keptQuery(kDayLines, {edDate});
        const QHash<int, WorkLines> lines = linesOf(q);
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            const auto k = entryOf.constFind(it.key());
            if (k == entryOf.constEnd()) continue;
            DayEntry& e = entries[*k];
            e.lines = e.savedLines = e.storedLines = it.value();
        }
    }
    {
        Query q = db_.keptQuery(
            QStringLiteral(
                "SELECT id, ord, unt, salary_unt, worknum, salary_day, rowid FROM salary WHERE day = ?"),
            {edDate});
        while (q.next()) {
            const auto k = entryOf.constFind(q.integer(0));
            if (k == entryOf.constEnd()) continue;
            DayEntry& e = entries[*k];
            e.stored.push_back(storedRowAt(q));
            // A second row of the same worker on one day is shown as the one the sum reads first.
            if (e.stored.size() == 1) {
                const StoredRow& r = e.stored.front();
                e.day = e.saved = {r.unt.toString(), r.price, r.workload, r.wage};
            }
        }
    }

    QStringList methods{kFixedMonthly};
    {
        Query q = db_.keptQuery(db_.dialect().methodList());
        bool emptySeen = false;
        while (q.next()) {
            const QString unt = q.text(0);
            if (unt == kFixedMonthly || unt == kLinesMethod) continue;
            // A null method and an empty one read the same; the box needs one empty choice at most.
            if (unt.isEmpty()) {
                if (emptySeen) continue;
                emptySeen = true;
            }
            methods << unt;
        }
    }

    closedThrough_ = closing::closedThrough(db_);
    priceList_ = PriceList::load(db_);
    day_ = date;
    edDate_ = edDate;
    sheet_.reset(std::move(entries), std::move(methods));
}

bool DayDocument::save() {
    if (!isModified()) return false;
    const int dayOrd = texts::ord(day_);
    // The worker's row as it will be stored; none for an emptied day.
    auto toStore = [dayOrd](const DayValues& d) {
        StoredRows row;
        if (!d.isEmpty())
            row.push_back(
                {dayOrd, notNull(d.unt), d.price.value_or(0), d.workload.value_or(0), d.wage.value_or(0)});
        return row;
    };
    struct Write {
        int k;
        bool empty;  // the worker keeps no row
        qsizetype storedRows;
        qint64 rowid;      // of the one stored row, read under the write lock
        bool amountsOnly;  // the one stored row differs in workload and wage alone
        bool rowsChanged;  // the salary rows differ from the day's values
        bool linesChanged, hadLines;  // the work lines differ; the file held some
    };
    QVector<Write> writes;
    const QVector<int> changed = sheet_.changedEntries();
    // The workers given rows who are no longer on the roster, by name.
    auto deletedWorkers = [this](const QVector<Write>& planned) {
        QVector<int> ids;
        for (const Write& w : planned)
            if (!w.empty) ids.push_back(sheet_.workerId(w.k));
        QStringList gone;
        if (ids.isEmpty()) return gone;
        QSet<int> present;
        Query q =
            db_.query(QStringLiteral("SELECT id FROM worker WHERE id IN (%1)").arg(db_.dialect().idList()),
                      {jsonIdList(ids)});
        while (q.next()) present.insert(q.integer(0));
        for (const Write& w : planned)
            if (!w.empty && !present.contains(sheet_.workerId(w.k))) gone << sheet_.workerName(w.k);
        return gone;
    };
    try {
        db_.transaction([&] {
            writes.clear();  // a transaction run again plans again
            // Asked under the write lock: a close by another clerk since this day was loaded stops the save
            // before anything is written.
            closing::refuseIfClosed(db_, day_, QStringLiteral("保存%1的工资").arg(texts::shortDate(day_)));
            // Read inside the transaction, which holds the write lock: nobody can change the day between
            // this check and the writes below.
            const QHash<int, StoredRows> now = storedRows(db_, edDate_);
            const QHash<int, WorkLines> linesNow = [this] {
                Query q = db_.keptQuery(kDayLines, {edDate_});
                return linesOf(q);
            }();
            QStringList overwritten;
            for (int k : changed) {
                const DayEntry& e = sheet_.entry(k);
                const StoredRows current = now.value(e.workerId);
                const WorkLines currentLines = linesNow.value(e.workerId);
                if (!sameRows(current, e.stored) || currentLines != e.storedLines) {
                    overwritten << e.name;
                    continue;
                }
                const StoredRows next = toStore(e.day);
                const bool rowsChanged = !sameRows(next, current), linesChanged = e.lines != currentLines;
                if (!rowsChanged && !linesChanged) continue;
                const bool amountsOnly = next.size() == 1 && current.size() == 1 &&
                                         next[0].ord == current[0].ord && !current[0].unt.isNull() &&
                                         next[0].unt.toString() == current[0].unt.toString() &&
                                         next[0].price == current[0].price;
                writes.push_back({k, e.day.isEmpty(), current.size(), current.isEmpty() ? 0 : current[0].rowid,
                                  amountsOnly, rowsChanged, linesChanged, !currentLines.isEmpty()});
            }
            if (!overwritten.isEmpty())
                throw DbError(QStringLiteral("以下员工的当天记录已被其他窗口修改：%1，请重新载入当天后再录入")
                                  .arg(overwritten.join(QStringLiteral("、"))));
            // A worker deleted by another writer since the load would keep rows that show on no sheet.
            const QStringList gone = deletedWorkers(writes);
            if (!gone.isEmpty())
                throw DbError(
                    QStringLiteral("以下员工已被其他窗口删除：%1，没有保存任何记录，请重新载入当天后再录入")
                        .arg(gone.join(QStringLiteral("、"))));

            // Every write touches the worker's page of the per-worker index: in its order, one page leads
            // to the next.
            std::sort(writes.begin(), writes.end(), [this](const Write& a, const Write& b) {
                return sheet_.workerId(a.k) < sheet_.workerId(b.k);
            });
            DayWrites rows;
            QVector<changelog::Entry> logged;
            logged.reserve(writes.size());
            for (const Write& w : writes) {
                const DayEntry& e = sheet_.entry(w.k);
                if (w.rowsChanged) logged.push_back(dayChange(e.workerId, day_, now.value(e.workerId), toStore(e.day)));
                if (w.linesChanged)
                    logged.push_back(linesChange(e.workerId, day_, linesNow.value(e.workerId), e.lines, priceList_));
            }
            for (const Write& w : writes) {
                const DayEntry& e = sheet_.entry(w.k);
                const DayValues& d = e.day;
                if (w.linesChanged) {
                    if (w.hadLines) rows.linesRemoved.push_back(e.workerId);
                    if (!e.lines.isEmpty()) rows.linesAdded.push_back({e.workerId, e.lines});
                }
                if (!w.rowsChanged) continue;
                // None, or a second row of the worker that day: the day keeps exactly one.
                if (w.empty || w.storedRows > 1) rows.removed.push_back(e.workerId);
                if (w.empty) continue;
                const StoredRow row{
                    dayOrd, notNull(d.unt), d.price.value_or(0), d.workload.value_or(0), d.wage.value_or(0),
                    w.rowid};
                if (w.amountsOnly)
                    rows.amountsChanged.push_back(row);
                else if (w.storedRows == 1)
                    rows.changed.push_back(row);
                else
                    rows.added.push_back({e.workerId, row});
            }
            rows.writeTo(db_, edDate_);
            changelog::write(db_, logged);
            // Announced by the store once the transaction commits: the pages showing these workers reload.
            QList<int> touched;
            for (const Write& w : writes) touched.push_back(sheet_.workerId(w.k));
            std::sort(touched.begin(), touched.end());
            if (!touched.isEmpty()) db_.note(RecordsChange::of(touched, edDate_));
        });
    } catch (const DbError&) {
        // A save refused for a close by another clerk shows the day closed from now on.
        try {
            closedThrough_ = closing::closedThrough(db_);
        } catch (const DbError&) {
        }
        throw;
    }
    QVector<std::pair<int, StoredRows>> saved;
    for (int k : changed) saved.push_back({k, toStore(sheet_.entry(k).day)});
    sheet_.markSaved(saved);
    return true;
}

QDate DayDocument::previousSavedDay() const {
    return texts::fromEdDate(
        db_.scalar(QStringLiteral("SELECT MAX(day) FROM salary WHERE day < ?"), {edDate_}).toString());
}

void DayDocument::refuseIfClosed(const QString& refused) {
    closedThrough_ = closing::closedThrough(db_);
    if (isClosed()) throw DbError(closing::refusal(closedThrough_, refused));
}

int DayDocument::copyDay(const QDate& from, const QVector<int>& entries) {
    refuseIfClosed(QStringLiteral("把%1的数据复制到%2").arg(texts::shortDate(from), texts::shortDate(day_)));
    QHash<int, DayValues> saved;
    {
        Query q = db_.query(
            QStringLiteral("SELECT id, unt, salary_unt, worknum, salary_day FROM salary WHERE day = ?"),
            {texts::edDate(from)});
        while (q.next()) {
            const int id = q.integer(0);
            if (saved.contains(id)) continue;
            saved.insert(id, {q.text(1), amountAt(q, 2), amountAt(q, 3), amountAt(q, 4)});
        }
    }
    // A worker whose day was one of lines takes the lines, priced as on the loaded day.
    const QHash<int, WorkLines> lines = [&] {
        Query q = db_.query(kDayLines, {texts::edDate(from)});
        return linesOf(q);
    }();
    for (auto it = lines.begin(); it != lines.end(); ++it) saved.remove(it.key());
    return sheet_.copyFrom(saved, entries) +
           sheet_.copyLinesFrom(lines, entries, [this](int pid) { return priceToday(pid); });
}

Amount DayDocument::priceToday(int pid) const {
    const PriceItem* item = priceList_.find(pid);
    return item ? item->priceOn(day_) : Amount();
}

void DayDocument::reloadPriceList() {
    priceList_ = PriceList::load(db_);
}

QVector<DaySheet::TypedLine> DayDocument::typedLines() const {
    QVector<DaySheet::TypedLine> out;
    for (int k : sheet_.changedEntries()) {
        const DayEntry& e = sheet_.entry(k);
        out.push_back({e.workerId, e.day, e.stored, e.lines, e.storedLines});
    }
    return out;
}

QStringList DayDocument::unusualLines() const {
    QStringList out;
    const QDate monthStart(day_.year(), day_.month(), 1);
    for (int k : sheet_.changedEntries()) {
        const DayEntry& e = sheet_.entry(k);
        const DayValues& d = e.day;
        if (d.unt == kFixedMonthly) {
            if (!d.wage || *d.wage == 0) continue;
            const QDate other = texts::fromEdDate(
                db_.scalar(QStringLiteral(
                               "SELECT MIN(day) FROM salary WHERE id = ? AND unt = ? AND salary_day <> 0"
                               " AND day >= ? AND day <= ? AND day <> ?"),
                           {e.workerId, kFixedMonthly, texts::edDate(monthStart),
                            texts::edDate(monthStart.addMonths(1).addDays(-1)), edDate_})
                    .toString());
            if (other.isValid())
                out << QStringLiteral("%1 月固定工资 %2（本月%3已录入月固定工资）")
                           .arg(e.name, amountText(d.wage), texts::shortDate(other));
            continue;
        }
        if (d.isEmpty() || (!d.workload && !d.wage)) continue;
        QVector<double> workloads, wages;
        {
            Query q = db_.keptQuery(
                // Read through the worker's own index, within a year either side of the day: a method
                // new to him would otherwise walk all his years of rows to find none, and the method's
                // index (unt || '' keeps the engines off it) would read every worker's rows of it.
                QStringLiteral("SELECT worknum, salary_day FROM salary WHERE id = ? AND unt || '' = ?"
                               " AND day >= ? AND day <= ? AND day <> ? ORDER BY day DESC LIMIT 30"),
                {e.workerId, d.unt, texts::edDate(day_.addYears(-1)), texts::edDate(day_.addYears(1)), edDate_});
            while (q.next()) {
                if (!q.isNull(0) && q.number(0) > 0) workloads << q.number(0);
                if (!q.isNull(1) && q.number(1) > 0) wages << q.number(1);
            }
        }
        // A few days make no habit.
        constexpr int kEnough = 3;
        if (d.workload && workloads.size() >= kEnough && farFrom(*d.workload, median(workloads)))
            out << QStringLiteral("%1 工作量 %2（平时约 %3）")
                       .arg(e.name, amountText(d.workload), texts::generalNumber(median(workloads)));
        else if (d.wage && wages.size() >= kEnough && farFrom(*d.wage, median(wages)))
            out << QStringLiteral("%1 今日工资 %2（平时约 %3）")
                       .arg(e.name, amountText(d.wage), texts::generalNumber(std::round(median(wages) * 100) / 100));
    }
    return out;
}

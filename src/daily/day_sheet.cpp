#include "daily/day_sheet.h"

#include <QHash>

#include <algorithm>

#include "store/database.h"
#include "store/dialect.h"
#include "core/texts.h"

namespace {

Amount amountAt(const Query& q, int column) {
    return q.isNull(column) ? Amount() : Amount(q.number(column));
}

bool blank(const Amount& value) {
    return !value || *value == 0;
}

// A row priced by the piece or by the day: its wage follows price and workload.
bool priced(const QString& unt) {
    return !unt.isEmpty() && unt != kFixedMonthly;
}

// price x workload with the rounding of the texts the list shows, or nothing without both.
Amount product(const Amount& price, const Amount& workload) {
    if (!price || !workload) return {};
    return texts::generalNumber(*price * *workload).toDouble();
}

// One stored row as a text that compares equal exactly when the list would show the same row.
QString storedText(const DaySheet::StoredRow& row) {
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
bool sameRows(const DaySheet::StoredRows& a, const DaySheet::StoredRows& b) {
    if (a.size() != b.size()) return false;
    if (a.isEmpty()) return true;
    if (a.size() == 1) {
        const DaySheet::StoredRow &x = a.front(), &y = b.front();
        return x.ord == y.ord && x.unt.isNull() == y.unt.isNull() && x.unt.toString() == y.unt.toString() &&
               shownAlike(x.price, y.price) && shownAlike(x.workload, y.workload) &&
               shownAlike(x.wage, y.wage);
    }
    auto texts = [](const DaySheet::StoredRows& rows) {
        QStringList out;
        for (const DaySheet::StoredRow& r : rows) out << storedText(r);
        out.sort();
        return out;
    };
    return texts(a) == texts(b);
}

DaySheet::StoredRow storedRowAt(const Query& q) {
    return {q.integer(1),   q.value(2),     amountAt(q, 3),
            amountAt(q, 4), amountAt(q, 5), q.value(6).toLongLong()};
}

// Bound text must never be a null QString: Qt would store NULL instead of an empty method.
QString notNull(const QString& text) {
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// The writes of one save, by kind, each in worker order.
struct DayWrites {
    QVector<int> removed;                                  // workers whose rows of the day go
    QVector<DaySheet::StoredRow> amountsChanged, changed;  // by rowid: workload and wage alone, or all
    QVector<std::pair<int, DaySheet::StoredRow>> added;    // worker, row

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
        for (const DaySheet::StoredRow& r : amountsChanged) amounts.rows.append({*r.workload, *r.wage, r.rowid});
        db.writeRows(amounts);
        RowWrite all{QStringLiteral("salary"),
                     {QStringLiteral("ord"), QStringLiteral("unt"), QStringLiteral("salary_unt"),
                      QStringLiteral("worknum"), QStringLiteral("salary_day"), QStringLiteral("rowid")},
                     QStringLiteral("rowid"),
                     {}};
        for (const DaySheet::StoredRow& r : changed)
            all.rows.append({r.ord, r.unt, *r.price, *r.workload, *r.wage, r.rowid});
        db.writeRows(all);
        RowWrite add{QStringLiteral("salary"),
                     {QStringLiteral("ord"), QStringLiteral("id"), QStringLiteral("unt"), QStringLiteral("salary_unt"),
                      QStringLiteral("worknum"), QStringLiteral("salary_day"), QStringLiteral("day")},
                     {},
                     {}};
        for (const auto& [id, r] : added)
            add.rows.append({r.ord, id, r.unt, *r.price, *r.workload, *r.wage, edDate});
        db.writeRows(add);
    }
};

}  // namespace

DaySheet::DaySheet(Database& db, QObject* parent) : QAbstractTableModel(parent), db_(db) {}

int DaySheet::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : workerNum();
}

int DaySheet::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DaySheet::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= workerNum()) return {};
    const int k = index.row();
    const Entry& e = entries_[k];
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole: {
            switch (column) {
                case ColNo:
                    return QString::number(k + 1);
                case ColName:
                    return e.name;
                case ColClass:
                    return e.className;
                default: {
                    const WageTexts t = shown(k);
                    return column == ColUnt         ? t.unt
                           : column == ColSalaryUnt ? t.salaryUnt
                           : column == ColWorkNum   ? t.workNum
                                                    : t.salaryDay;
                }
            }
        }
        case Qt::TextAlignmentRole:
            return int((column >= ColSalaryUnt && column <= ColSalaryDay ? Qt::AlignRight : Qt::AlignLeft) |
                       Qt::AlignVCenter);
        case MissingRole:
            return column == ColWorkNum && priced(shownMethod(k)) && blank(e.day.workload);
        case Qt::ToolTipRole:
            if (column == ColWorkNum && data(index, MissingRole).toBool())
                return QStringLiteral("未录入工作量：按%1计费，当天还没有工作量").arg(shownMethod(k));
            return {};
        case SortRole:
            switch (column) {
                case ColNo:
                    return k;
                case ColSalaryUnt:
                case ColWorkNum:
                case ColSalaryDay: {
                    const Amount a = column == ColSalaryUnt ? parseAmount(shown(k).salaryUnt)
                                     : column == ColWorkNum ? e.day.workload
                                                            : e.day.wage;
                    return a ? *a : -1e300;
                }
                default:
                    return data(index, Qt::DisplayRole);
            }
        default:
            return {};
    }
}

QVariant DaySheet::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    static const char* const captions[] = {"序号", "姓名", "计费方式", "单价", "工作量", "今日工资", "工种"};
    if (role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(captions[section]);
    if (role == Qt::TextAlignmentRole)
        return int((section >= ColSalaryUnt && section <= ColSalaryDay ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    return {};
}

int DaySheet::workerId(int k) const {
    return k >= 0 && k < workerNum() ? entries_[k].workerId : 0;
}

QVector<int> DaySheet::workerIds() const {
    QVector<int> ids;
    ids.reserve(entries_.size());
    for (const Entry& e : entries_) ids.push_back(e.workerId);
    return ids;
}

QString DaySheet::workerName(int k) const {
    return entries_.value(k).name;
}

QString DaySheet::className(int k) const {
    return entries_.value(k).className;
}

const DayValues& DaySheet::day(int k) const {
    return entries_[k].day;
}

void DaySheet::setModified(bool modified) {
    modified_ = modified;
}

void DaySheet::loadDay(const QDateTime& picker) {
    const QDate date = picker.date();
    QVector<Entry> entries;
    QHash<int, int> entryOf;
    // Each worker's latest day comes with the roster, found through the per-worker index one worker at
    // a time: reading the whole salary table in day order would cost about a second on ten years of
    // data. The index on day serves the settlement too, and a second per-worker index would double what
    // every save writes. The pages this reads are the ones a save of a recent day writes, so the save
    // finds them read. The statements of a load are kept prepared, since every change of date runs them.
    {
        Query q = db_.keptQuery(db_.dialect().dayRoster());
        while (q.next()) {
            Entry e;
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
        Query q = db_.keptQuery(
            QStringLiteral(
                "SELECT id, ord, unt, salary_unt, worknum, salary_day, rowid FROM salary WHERE day = ?"),
            {edDate});
        while (q.next()) {
            const auto k = entryOf.constFind(q.integer(0));
            if (k == entryOf.constEnd()) continue;
            Entry& e = entries[*k];
            e.stored.push_back(storedRowAt(q));
            // A second row of the same worker on one day is shown as the one the sum reads first.
            if (e.stored.size() == 1) {
                const StoredRow& r = e.stored.front();
                e.day = {r.unt.toString(), r.price, r.workload, r.wage};
            }
        }
    }

    QStringList methods{kFixedMonthly};
    {
        Query q = db_.keptQuery(db_.dialect().methodList());
        bool emptySeen = false;
        while (q.next()) {
            const QString unt = q.text(0);
            if (unt == kFixedMonthly) continue;
            // A null method and an empty one read the same; the box needs one empty choice at most.
            if (unt.isEmpty()) {
                if (emptySeen) continue;
                emptySeen = true;
            }
            methods << unt;
        }
    }

    beginResetModel();
    entries_ = std::move(entries);
    methods_ = methods;
    edDate_ = edDate;
    dayOrd_ = texts::ord(date);
    loadedDate_ = picker;
    modified_ = false;
    endResetModel();
}

WageTexts DaySheet::shown(int k) const {
    const Entry& e = entries_[k];
    WageTexts t;
    t.unt = !e.day.unt.isEmpty() ? e.day.unt : e.lastUnt;
    t.salaryUnt = amountText(!blank(e.day.price) ? e.day.price : e.lastPrice);
    t.workNum = amountText(e.day.workload);
    t.salaryDay = amountText(e.day.wage);
    return t;
}

QString DaySheet::shownMethod(int k) const {
    const Entry& e = entries_[k];
    return !e.day.unt.isEmpty() ? e.day.unt : e.lastUnt;
}

bool DaySheet::takesWorkload(int k) const {
    return shownMethod(k) != kFixedMonthly;
}

QVector<int> DaySheet::entriesOf(const WorkerNode& node) const {
    QVector<int> out;
    for (int k = 0; k < workerNum(); ++k)
        if (node.holds(entries_[k].classId)) out.push_back(k);
    return out;
}

void DaySheet::addMethod(const QString& unt) {
    if (!unt.isEmpty() && !methods_.contains(unt)) methods_ << unt;
}

void DaySheet::rowChanged(int k) {
    entries_[k].changed = true;
    modified_ = true;
    emit dataChanged(index(k, ColUnt), index(k, ColSalaryDay));
    if (!quiet_) emit edited();
}

void DaySheet::setDay(int k, DayValues values) {
    entries_[k].day = std::move(values);
    rowChanged(k);
}

bool DaySheet::commit(int k, const WageTexts& typed) {
    const WageTexts cells = shown(k);
    if (cells == typed) {
        addMethod(typed.unt);
        return false;
    }
    DayValues v{typed.unt, parseAmount(typed.salaryUnt), parseAmount(typed.workNum),
                parseAmount(typed.salaryDay)};
    const bool factorsChanged = typed.salaryUnt != cells.salaryUnt || typed.workNum != cells.workNum;
    const bool wageTyped = typed.salaryDay != cells.salaryDay;
    if (factorsChanged && !wageTyped && priced(v.unt)) v.wage = product(v.price, v.workload);
    addMethod(typed.unt);
    setDay(k, std::move(v));
    return true;
}

QHash<int, DaySheet::StoredRows> DaySheet::storedRows() const {
    QHash<int, StoredRows> rows;
    Query q = db_.query(
        QStringLiteral(
            "SELECT id, ord, unt, salary_unt, worknum, salary_day, rowid FROM salary WHERE day = ?"),
        {edDate_});
    while (q.next()) rows[q.integer(0)].push_back(storedRowAt(q));
    return rows;
}

bool DaySheet::save() {
    if (!modified_) return false;
    // The worker's row as it will be stored; none for an emptied day.
    auto toStore = [this](const DayValues& d) {
        StoredRows row;
        if (!d.isEmpty())
            row.push_back(
                {dayOrd_, notNull(d.unt), d.price.value_or(0), d.workload.value_or(0), d.wage.value_or(0)});
        return row;
    };
    struct Write {
        int k;
        bool empty;  // the worker keeps no row
        qsizetype storedRows;
        qint64 rowid;      // of the one stored row, read under the write lock
        bool amountsOnly;  // the one stored row differs in workload and wage alone
    };
    QVector<Write> writes;
    db_.transaction([&] {
        // Read inside the transaction, which holds the write lock: nobody can change the day between
        // this check and the writes below.
        const QHash<int, StoredRows> now = storedRows();
        QStringList overwritten;
        for (int k = 0; k < workerNum(); ++k) {
            const Entry& e = entries_[k];
            if (!e.changed) continue;
            const StoredRows current = now.value(e.workerId);
            if (!sameRows(current, e.stored)) {
                overwritten << e.name;
                continue;
            }
            const StoredRows next = toStore(e.day);
            if (sameRows(next, current)) continue;
            const bool amountsOnly = next.size() == 1 && current.size() == 1 &&
                                     next[0].ord == current[0].ord && !current[0].unt.isNull() &&
                                     next[0].unt.toString() == current[0].unt.toString() &&
                                     next[0].price == current[0].price;
            writes.push_back(
                {k, e.day.isEmpty(), current.size(), current.isEmpty() ? 0 : current[0].rowid, amountsOnly});
        }
        if (!overwritten.isEmpty())
            throw DbError(QStringLiteral("以下员工的当天记录已被其他窗口修改：%1，请重新载入当天后再录入")
                              .arg(overwritten.join(QStringLiteral("、"))));

        // Every write touches the worker's page of the per-worker index: in its order, one page leads
        // to the next.
        std::sort(writes.begin(), writes.end(), [this](const Write& a, const Write& b) {
            return entries_[a.k].workerId < entries_[b.k].workerId;
        });
        DayWrites rows;
        for (const Write& w : writes) {
            const Entry& e = entries_[w.k];
            const DayValues& d = e.day;
            // None, or a second row of the worker that day: the day keeps exactly one.
            if (w.empty || w.storedRows > 1) rows.removed.push_back(e.workerId);
            if (w.empty) continue;
            const StoredRow row{
                dayOrd_, notNull(d.unt), d.price.value_or(0), d.workload.value_or(0), d.wage.value_or(0),
                w.rowid};
            if (w.amountsOnly)
                rows.amountsChanged.push_back(row);
            else if (w.storedRows == 1)
                rows.changed.push_back(row);
            else
                rows.added.push_back({e.workerId, row});
        }
        rows.writeTo(db_, edDate_);
        // Announced by the store once the transaction commits: the pages showing these workers reload.
        QList<int> touched;
        for (const Write& w : writes) touched.push_back(entries_[w.k].workerId);
        std::sort(touched.begin(), touched.end());
        if (!touched.isEmpty()) db_.note(RecordsChange::of(touched, edDate_));
    });
    for (Entry& e : entries_) {
        if (!e.changed) continue;
        e.changed = false;
        e.stored = toStore(e.day);
    }
    modified_ = false;
    return true;
}

void DaySheet::clear(const QVector<int>& entries) {
    ++quiet_;
    for (int k : entries) {
        Entry& e = entries_[k];
        e.lastUnt.clear();
        e.lastPrice.reset();
        setDay(k, {});
    }
    --quiet_;
    modified_ = true;
    emit edited();
}

QVector<int> DaySheet::multiply(const QVector<int>& entries) {
    QVector<int> written;
    ++quiet_;
    for (int k : entries) {
        DayValues d = entries_[k].day;
        if (!priced(d.unt) || !d.price || !d.workload) continue;
        d.wage = product(d.price, d.workload);
        setDay(k, d);
        written.push_back(k);
    }
    --quiet_;
    modified_ = true;
    emit edited();
    return written;
}

void DaySheet::setColumn(int column, const QVector<int>& entries, const QVector<Amount>& values) {
    ++quiet_;
    for (int i = 0; i < entries.size() && i < values.size(); ++i) {
        const int k = entries[i];
        if ((column == ColSalaryUnt || column == ColWorkNum) && !takesWorkload(k)) continue;
        WageTexts typed = shown(k);
        const QString text = values[i] ? texts::generalNumber(*values[i]) : QString();
        (column == ColSalaryUnt ? typed.salaryUnt
         : column == ColWorkNum ? typed.workNum
                                : typed.salaryDay) = text;
        commit(k, typed);
    }
    --quiet_;
    emit edited();
}

QDate DaySheet::previousSavedDay() const {
    return texts::fromEdDate(
        db_.scalar(QStringLiteral("SELECT MAX(day) FROM salary WHERE day < ?"), {edDate_}).toString());
}

bool DaySheet::anyValues(const QVector<int>& entries) const {
    return std::any_of(entries.begin(), entries.end(), [this](int k) { return !entries_[k].day.isEmpty(); });
}

int DaySheet::copyDay(const QDate& from, const QVector<int>& entries) {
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
    int filled = 0;
    ++quiet_;
    for (int k : entries) {
        const auto found = saved.constFind(entries_[k].workerId);
        if (found == saved.constEnd()) continue;
        DayValues d = *found;
        if (blank(d.price)) d.price.reset();
        if (blank(d.workload)) d.workload.reset();
        if (priced(d.unt)) d.wage = product(d.price, d.workload);
        setDay(k, d);
        ++filled;
    }
    --quiet_;
    modified_ = true;
    emit edited();
    return filled;
}

QVector<std::pair<int, DayValues>> DaySheet::changedDays() const {
    QVector<std::pair<int, DayValues>> out;
    for (const Entry& e : entries_)
        if (e.changed) out.push_back({e.workerId, e.day});
    return out;
}

void DaySheet::restoreDays(const QVector<std::pair<int, DayValues>>& days) {
    QHash<int, int> entryOf;
    for (int k = 0; k < workerNum(); ++k) entryOf.insert(entries_[k].workerId, k);
    ++quiet_;
    for (const auto& [id, values] : days) {
        const auto k = entryOf.constFind(id);
        if (k == entryOf.constEnd()) continue;
        addMethod(values.unt);
        setDay(*k, values);
    }
    --quiet_;
    modified_ = true;
}

double DaySheet::dayTotal() const {
    double sum = 0;
    for (const Entry& e : entries_) sum += e.day.wage.value_or(0);
    return sum;
}

QString DaySheet::dayTotalText() const {
    return QStringLiteral("当天合计：") + texts::money(dayTotal());
}

int DaySheet::missingCount() const {
    int n = 0;
    for (int k = 0; k < workerNum(); ++k)
        if (priced(shownMethod(k)) && blank(entries_[k].day.workload)) ++n;
    return n;
}

QString DaySheet::missingText() const {
    const int n = missingCount();
    return n ? QStringLiteral("未录入 %1 人").arg(n) : QString();
}

/*
 * Holds the wages of one day, one entry per worker, as a table model, with the rules that turn
 * typed, pasted, copied and restored values into wages. Loading goes through reset(); later
 * changes of values go through setEntry(), which keeps the count of changed entries and sends the
 * signals, while batch() joins many changes into one edited(). An entry carries the current values
 * beside the saved ones and the file's rows, so it can be compared, reverted and checked at
 * saving. After a save, markSaved() makes the current values the new base.
 */
#include "daily/day_sheet.h"

#include <QHash>
#include <QScopedValueRollback>

#include <algorithm>

#include "core/entry_keys.h"
#include "core/texts.h"

namespace {

bool isNumberColumn(int column) {
    return column == DaySheet::ColSalaryUnt || column == DaySheet::ColWorkNum ||
           column == DaySheet::ColSalaryDay;
}

// A zero counts as nothing entered: a price of 0 gives way to the last price in shown(), and a
// workload of 0 is still missing.
bool blank(const Amount& value) {
    return !value || *value == 0;
}

// A row priced by the piece or by the day: its wage follows price and workload.
bool priced(const QString& unt) {
    // Rejects only an empty method and the monthly one. The mark of a day of lines passes, so code
    // that must leave such days alone has to test for it separately.
    return !unt.isEmpty() && unt != kFixedMonthly;
}

// price x workload with the rounding of the texts the list shows, or nothing without both.
Amount product(const Amount& price, const Amount& workload) {
    // Tests for presence, not for zero: a price of 0 with a workload gives a wage of 0, while a
    // missing factor gives no wage.
    if (!price || !workload) return {};
    return texts::generalNumber(*price * *workload).toDouble();
}

// The sum of amounts with the rounding of the texts the list shows.
double roundedSum(double sum) {
    return texts::generalNumber(sum).toDouble();
}

}  // namespace

Amount lineAmount(const Amount& quantity, const Amount& price) {
    return product(price, quantity);
}

DaySheet::DaySheet(QObject* parent) : QAbstractTableModel(parent) {}

int DaySheet::rowCount(const QModelIndex& parent) const {
    // The table is flat: cells have no children, and a model must report none for a valid parent.
    return parent.isValid() ? 0 : workerNum();
}

int DaySheet::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DaySheet::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= workerNum()) return {};
    const int k = index.row();
    const DayEntry& e = entries_[k];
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
            // Uses the method shown, so a worker whose last method was priced is marked before
            // anything is typed for the day. A monthly wage needs no workload and is not marked.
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
                    // The price sorts by what is shown, which may be the worker's last price;
                    // workload and wage have no such fallback and come from the day itself.
                    const Amount a = column == ColSalaryUnt ? parseAmount(shown(k).salaryUnt)
                                     : column == ColWorkNum ? e.day.workload
                                                            : e.day.wage;
                    // An empty amount sorts below real ones, so an upward sort brings the blank
                    // cells to the top together.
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
    // An index out of range gives 0 here and empty texts from the name getters, but day() and
    // shown() need a valid index.
    return k >= 0 && k < workerNum() ? entries_[k].workerId : 0;
}

QVector<int> DaySheet::workerIds() const {
    QVector<int> ids;
    ids.reserve(entries_.size());
    for (const DayEntry& e : entries_) ids.push_back(e.workerId);
    return ids;
}

QString DaySheet::workerName(int k) const {
    return entries_.value(k).name;
}

QString DaySheet::className(int k) const {
    return entries_.value(k).className;
}

const DayValues& DaySheet::day(int k) const {
    // A reference into the entries: it does not survive a reset(), so copy the values to keep
    // them.
    return entries_[k].day;
}

WageTexts DaySheet::shown(int k) const {
    const DayEntry& e = entries_[k];
    WageTexts t;
    // Method and price fall back separately: a day with its own method but no price shows that
    // method with the worker's last price. Workload and wage are not borrowed, so yesterday's work
    // cannot appear as today's.
    t.unt = !e.day.unt.isEmpty() ? e.day.unt : e.lastUnt;
    t.salaryUnt = amountText(!blank(e.day.price) ? e.day.price : e.lastPrice);
    t.workNum = amountText(e.day.workload);
    t.salaryDay = amountText(e.day.wage);
    return t;
}

QString DaySheet::shownMethod(int k) const {
    const DayEntry& e = entries_[k];
    // The same fallback as in shown(), without formatting the amounts; the two must stay alike.
    return !e.day.unt.isEmpty() ? e.day.unt : e.lastUnt;
}

bool DaySheet::takesWorkload(int k) const {
    return shownMethod(k) != kFixedMonthly;
}

QVector<int> DaySheet::entriesOf(const WorkerNode& node) const {
    QVector<int> out;
    // Entries come out in ascending order, so a list filled from them keeps the roster order.
    for (int k = 0; k < workerNum(); ++k)
        if (node.holds(entries_[k].classId)) out.push_back(k);
    return out;
}

void DaySheet::addMethod(const QString& unt) {
    // The mark of a day of lines is no method to choose: such a day is made in its lines.
    if (!unt.isEmpty() && unt != kLinesMethod && !methods_.contains(unt)) methods_ << unt;
}

template <class F>
void DaySheet::batch(F&& change) {
    {
        // A counter rather than a flag, so batches may nest. The guard restores it when change()
        // throws, and later edits are not left silent.
        QScopedValueRollback quiet(quiet_, quiet_ + 1);
        change();
    }
    // Sent once by the outermost batch, even if nothing changed. Only edited() is held back:
    // dataChanged and modifiedChanged still go out from each setEntry().
    if (!quiet_) emit edited();
}

void DaySheet::setDay(int k, DayValues values) {
    // Changes the values only; the entry's work lines stay.
    setEntry(k, std::move(values), entries_[k].lines);
}

void DaySheet::setEntry(int k, DayValues values, WorkLines lines) {
    DayEntry& e = entries_[k];
    // The state before and after decides the count. Typing a new workload moves it from 0 to 1 and
    // sends modifiedChanged(true); typing the saved one again moves it back to 0 and sends false.
    // Further edits of an already changed entry leave it alone.
    const bool was = e.isChanged();
    e.day = std::move(values);
    e.lines = std::move(lines);
    const bool is = e.isChanged();
    if (was != is) {
        const bool before = isModified();
        changedCount_ += is ? 1 : -1;
        if (before != isModified()) emit modifiedChanged(isModified());
    }
    // Name, number and job type do not change here, so only the columns from method to wage are
    // redrawn.
    emit dataChanged(index(k, ColUnt), index(k, ColSalaryDay));
    if (!quiet_) emit edited();
}

void DaySheet::recount() {
    const bool before = isModified();
    // Counts afresh where entries or their saved side were replaced directly, which the
    // step-by-step count in setEntry() did not see.
    changedCount_ =
        int(std::count_if(entries_.begin(), entries_.end(), [](const DayEntry& e) { return e.isChanged(); }));
    if (before != isModified()) emit modifiedChanged(isModified());
}

QVector<int> DaySheet::changedEntries() const {
    QVector<int> out;
    for (int k = 0; k < workerNum(); ++k)
        if (entries_[k].isChanged()) out.push_back(k);
    return out;
}

void DaySheet::reset(QVector<DayEntry> entries, QStringList methods) {
    beginResetModel();
    entries_ = std::move(entries);
    methods_ = std::move(methods);
    endResetModel();
    recount();
}

void DaySheet::markSaved(const QVector<std::pair<int, StoredRows>>& saved) {
    for (const auto& [k, rows] : saved) {
        DayEntry& e = entries_[k];
        // Values, file rows and lines move together. If the rows stayed behind, the next save
        // would take this program's own writing for a change by another writer.
        e.saved = e.day;
        e.stored = rows;
        e.savedLines = e.storedLines = e.lines;
    }
    recount();
}

void DaySheet::revert() {
    batch([this] {
        // changedEntries() returns a finished list, so entries may drop out of the changed state
        // while the loop runs. Going through setEntry() brings the count down to zero.
        for (int k : changedEntries()) setEntry(k, entries_[k].saved, entries_[k].savedLines);
    });
}

bool DaySheet::commit(int k, const WageTexts& typed) {
    const WageTexts cells = shown(k);
    // Compares with what was shown, fallbacks included: opening a row and closing it untouched
    // does not turn the last method and price into values of this day.
    if (cells == typed) {
        addMethod(typed.unt);
        return false;
    }
    // A day of lines is typed in its lines: its sums would be overwritten by the next change of a line.
    if (hasLines(k) || (typed.unt == kLinesMethod && typed != cells))
        throw AmountError(QStringLiteral("%1的工作量和今日工资由工序明细合计，请按 F4（工序明细）录入或修改。")
                              .arg(entries_[k].name));
    // Once one cell differs, all four are taken, so a method and price shown only as suggestions
    // become the day's own.
    DayValues v{typed.unt, parseAmount(typed.salaryUnt), parseAmount(typed.workNum),
                parseAmount(typed.salaryDay)};
    const bool factorsChanged = typed.salaryUnt != cells.salaryUnt || typed.workNum != cells.workNum;
    const bool wageTyped = typed.salaryDay != cells.salaryDay;
    // With a price of 2, changing the workload from 10 to 12 makes the wage 24. A wage typed in
    // the same edit stands, and changing only the method leaves the wage as it was. Emptying a
    // factor empties the wage.
    if (factorsChanged && !wageTyped && priced(v.unt)) v.wage = product(v.price, v.workload);
    addMethod(typed.unt);
    setDay(k, std::move(v));
    return true;
}

void DaySheet::clear(const QVector<int>& entries) {
    batch([&] {
        for (int k : entries) {
            DayEntry& e = entries_[k];
            // The remembered method and price go too; otherwise shown() would fall back to them
            // and the cleared row would still look filled.
            e.lastUnt.clear();
            e.lastPrice.reset();
            setEntry(k, {}, {});
        }
    });
}

QVector<int> DaySheet::multiply(const QVector<int>& entries) {
    QVector<int> written;
    batch([&] {
        for (int k : entries) {
            DayValues d = entries_[k].day;
            // Looks at the day's own values, not those shown: a row whose price is only the last
            // one is skipped. A day of lines is skipped because its wage is the sum of its lines.
            // Only entries really written are returned.
            if (!priced(d.unt) || d.unt == kLinesMethod || !d.price || !d.workload) continue;
            d.wage = product(d.price, d.workload);
            setDay(k, d);
            written.push_back(k);
        }
    });
    return written;
}

void DaySheet::setColumn(int column, const QVector<int>& entries, const QVector<Amount>& values) {
    batch([&] {
        // Values pair with entries by position, and whatever is left over on either side is
        // ignored.
        for (int i = 0; i < entries.size() && i < values.size(); ++i) {
            const int k = entries[i];
            // The value paired with a refusing entry is dropped, not passed to the next one;
            // pasteColumn() therefore picks the willing entries beforehand.
            if (!takesColumn(k, column)) continue;
            // Starting from the shown texts makes the one column the only difference, and commit()
            // then applies the same wage rule as typing.
            WageTexts typed = shown(k);
            const QString text = values[i] ? texts::generalNumber(*values[i]) : QString();
            (column == ColSalaryUnt ? typed.salaryUnt
             : column == ColWorkNum ? typed.workNum
                                    : typed.salaryDay) = text;
            commit(k, typed);
        }
    });
}

bool DaySheet::takesColumn(int k, int column) const {
    // The numbers of a day of lines come from its lines, so none may be set directly. A monthly
    // worker refuses price and workload below but still takes a wage.
    if (isNumberColumn(column) && (hasLines(k) || isLinesDay(k))) return false;
    return (column != ColSalaryUnt && column != ColWorkNum) || takesWorkload(k);
}

void DaySheet::fillDown(int column, const QVector<int>& entries) {
    if (entries.isEmpty() || !isNumberColumn(column)) return;
    // The source is the shown text, so a price that is only the first worker's last one is filled
    // down too. The first entry gets its own value back, which commit() sees as no change.
    const WageTexts cells = shown(entries.first());
    const Amount value = parseAmount(column == ColSalaryUnt ? cells.salaryUnt
                                     : column == ColWorkNum ? cells.workNum
                                                            : cells.salaryDay);
    setColumn(column, entries, QVector<Amount>(entries.size(), value));
}

int DaySheet::pasteColumn(int column, const QVector<int>& entries, const QString& text) {
    if (!isNumberColumn(column)) return 0;
    // Blank lines are dropped only at the end. One in the middle keeps its place, so the values
    // after it stay beside their rows. Trimming also removes the carriage return of Windows line
    // ends.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) line = line.trimmed();
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QVector<Amount> values;
    for (int i = 0; i < lines.size(); ++i) {
        QString accepted;
        bool good = true;
        for (QChar c : lines[i]) {
            // Each character is tested as if typed after the ones before it, so pasted text obeys
            // the same rule as the keyboard.
            if (!entry::numericKeyAccepted(accepted, int(accepted.size()), 0, c)) {
                good = false;
                break;
            }
            accepted += c;
        }
        // A lone point passes as the start of a number but is none. The throw comes before
        // anything is written, so a bad third line leaves the first two unpasted as well.
        if (!good || accepted == QLatin1String("."))
            throw AmountError(
                QStringLiteral("粘贴的第%1行“%2”不是数字，没有粘贴任何内容。").arg(i + 1).arg(lines[i]));
        values.push_back(parseAmount(accepted));
    }
    // Values skip entries that do not take the column. Three workloads pasted onto four rows with
    // a monthly worker second go to rows one, three and four.
    QVector<int> taking;
    for (int k : entries) {
        if (taking.size() == values.size()) break;
        if (takesColumn(k, column)) taking.push_back(k);
    }
    // Cuts surplus values, so each remaining one has its entry.
    values.resize(taking.size());
    if (!taking.isEmpty()) setColumn(column, taking, values);
    return int(taking.size());
}

bool DaySheet::anyValues(const QVector<int>& entries) const {
    // Looks only at values of this day; a last method or price that is merely shown does not
    // count.
    return std::any_of(entries.begin(), entries.end(), [this](int k) { return !entries_[k].day.isEmpty(); });
}

int DaySheet::copyFrom(const QHash<int, DayValues>& other, const QVector<int>& entries) {
    int filled = 0;
    batch([&] {
        for (int k : entries) {
            const auto found = other.constFind(entries_[k].workerId);
            // A worker without values on the other day keeps what he has here.
            if (found == other.constEnd()) continue;
            DayValues d = *found;
            // A zero becomes empty, so the list shows the worker's last price instead, and the
            // product below gives no wage rather than a wage of 0.
            if (blank(d.price)) d.price.reset();
            if (blank(d.workload)) d.workload.reset();
            // A monthly wage is paid once a month: copied day after day it would be paid every day.
            if (d.unt == kFixedMonthly)
                d.wage.reset();
            else if (priced(d.unt))
                d.wage = product(d.price, d.workload);
            setDay(k, d);
            ++filled;
        }
    });
    return filled;
}

void DaySheet::restoreLines(const QVector<TypedLine>& lines) {
    QHash<int, int> entryOf;
    for (int k = 0; k < workerNum(); ++k) entryOf.insert(entries_[k].workerId, k);
    batch([&] {
        for (const TypedLine& line : lines) {
            const auto k = entryOf.constFind(line.workerId);
            // A worker who is not in the loaded day is passed over.
            if (k == entryOf.constEnd()) continue;
            // The save then checks the file against the rows seen while typing, not those just
            // loaded, so a change made by another writer in between is noticed. Without known rows
            // the loaded ones stay.
            if (line.typedAgainst) entries_[*k].stored = *line.typedAgainst;
            if (line.linesTypedAgainst) entries_[*k].storedLines = *line.linesTypedAgainst;
            addMethod(line.values.unt);
            // Values and lines are put back as typed; going through setLines() would work out the
            // sums again.
            setEntry(*k, line.values, line.lines);
        }
    });
}

DayValues DaySheet::sumsOf(const WorkLines& lines) {
    double quantity = 0, amount = 0;
    for (const WorkLine& l : lines) {
        // A line without an amount adds nothing to the sum: lines of 10 pieces for 25 and 5 pieces
        // without an amount give a workload of 15 and a wage of 25.
        quantity += l.quantity.value_or(0);
        amount += l.amount.value_or(0);
    }
    return {kLinesMethod, 0.0, roundedSum(quantity), roundedSum(amount)};
}

void DaySheet::setLines(int k, WorkLines lines) {
    // A line needs an item and a quantity to be kept. A quantity of 0 is present and stays.
    lines.removeIf([](const WorkLine& l) { return l.pid == 0 || !l.quantity; });
    // Starts empty, so that when the last line of a day of lines is removed its old sums do not
    // stay behind as typed values.
    DayValues values;
    if (!lines.isEmpty())
        values = sumsOf(lines);
    else if (entries_[k].day.unt != kLinesMethod)
        values = entries_[k].day;
    // Lines that come back to what the file holds leave the day as the file holds it, whatever the
    // sums' last binary digits.
    if (lines == entries_[k].savedLines) values = entries_[k].saved;
    setEntry(k, std::move(values), std::move(lines));
}

int DaySheet::copyLinesFrom(const QHash<int, WorkLines>& other, const QVector<int>& entries,
                            const std::function<Amount(int pid)>& priceToday) {
    int filled = 0;
    batch([&] {
        for (int k : entries) {
            const auto found = other.constFind(entries_[k].workerId);
            // Workers without lines on the other day are left as they are and not counted.
            if (found == other.constEnd() || found->isEmpty()) continue;
            WorkLines lines = *found;
            for (WorkLine& l : lines) {
                // Tests whether a price exists, so a price of 0 is taken as well. An item without
                // a price today keeps the copied one. Ten pieces copied at 2 with a price today of
                // 2.5 come to 25, not 20.
                if (const Amount price = priceToday(l.pid)) l.price = price;
                l.amount = lineAmount(l.quantity, l.price);
            }
            // Going through setLines() makes the day's sums follow the new amounts.
            setLines(k, std::move(lines));
            ++filled;
        }
    });
    return filled;
}

double DaySheet::dayTotal() const {
    double sum = 0;
    // Adds only wages entered for this day; an empty one counts as 0.
    for (const DayEntry& e : entries_) sum += e.day.wage.value_or(0);
    return sum;
}

QString DaySheet::dayTotalText() const {
    return QStringLiteral("当天合计：") + texts::money(dayTotal());
}

int DaySheet::missingCount() const {
    int n = 0;
    // The same test as MissingRole, so the number matches the hatched cells; change both together.
    for (int k = 0; k < workerNum(); ++k)
        if (priced(shownMethod(k)) && blank(entries_[k].day.workload)) ++n;
    return n;
}

QString DaySheet::missingText() const {
    const int n = missingCount();
    // Empty when nobody is missing, so no "0" is shown.
    return n ? QStringLiteral("未录入 %1 人").arg(n) : QString();
}

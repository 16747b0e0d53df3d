#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QStringList>
#include <QVarLengthArray>
#include <QVector>

#include <functional>
#include <optional>
#include <stdexcept>

#include "core/amount.h"
#include "store/worker_nodes.h"

// The billing method of a fixed monthly wage: such a row has no unit price and no workload.
inline const QString kFixedMonthly = QStringLiteral("月固定工资");

// The mark of a day made of work lines: its workload and wage are the lines' sums, never typed.
inline const QString kLinesMethod = QStringLiteral("计件(明细)");

// One work line of a worker's day: an item of the price list, how many, at what price, and the amount.
struct WorkLine {
    int pid = 0;
    Amount quantity, price, amount;
    bool operator==(const WorkLine& other) const = default;
};
using WorkLines = QVector<WorkLine>;

// quantity x price with the rounding of the texts the list shows, or nothing without both.
Amount lineAmount(const Amount& quantity, const Amount& price);

// The four wage texts of a day-list row, in the order of its editable cells.
struct WageTexts {
    QString unt;        // 计费方式
    QString salaryUnt;  // 单价
    QString workNum;    // 工作量
    QString salaryDay;  // 今日工资
    bool operator==(const WageTexts& other) const = default;
};

// The values of one worker's day, typed.
struct DayValues {
    QString unt;
    Amount price, workload, wage;
    bool operator==(const DayValues& other) const = default;
    bool isEmpty() const { return unt.isEmpty() && !price && !workload && !wage; }
};

// One row the file holds for a worker on a day. A worker has one row a day, rarely more.
struct StoredRow {
    int ord = 0;
    QVariant unt;  // null when the file holds NULL
    Amount price, workload, wage;
    qint64 rowid = 0;  // where the row lies; no part of what it holds
};
using StoredRows = QVarLengthArray<StoredRow, 1>;

// One line of the day sheet: a worker and what he did that day. The document reads it from the file; the
// sheet changes only its day's values (and the defaults, which Clear forgets).
struct DayEntry {
    int workerId = 0;
    int classId = 0;  // 0: unclassified
    QString name;
    QString className;  // empty: no job type, or one that no longer exists
    DayValues day;
    QString lastUnt;  // method and price of the worker's latest saved day, shown as defaults
    Amount lastPrice;
    DayValues saved;    // the day's values as the file held them at the load or the last save
    StoredRows stored;  // the file's rows of the worker that day, which the save checks are made against
    // The day's work lines; with any, day holds their sums under kLinesMethod. As for the values: as the
    // file held them at the load or the last save, and the file's lines the save checks against.
    WorkLines lines, savedLines, storedLines;
    bool isChanged() const { return !(day == saved) || lines != savedLines; }
};

// The day sheet: one line per worker of the roster for the loaded day, with the day's values held typed,
// and the rules by which typing, clearing, computing, pasting and copying change them. It owns its worker
// ids, so nothing another page loads can move a wage under another worker; the day list is a view on it
// and the row editor writes through it. Whether the day holds unsaved changes follows from its lines.
// The document (DayDocument) fills it from the file and saves it.
class DaySheet : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColNo, ColName, ColUnt, ColSalaryUnt, ColWorkNum, ColSalaryDay, ColClass, ColumnCount };
    enum Role {
        // True on the workload cell of a row by the piece or by the day that has no workload yet.
        MissingRole = Qt::UserRole + 1,
        // What a column sorts by: numbers as numbers, the 序号 by roster order.
        SortRole,
    };

    explicit DaySheet(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int workerNum() const { return int(entries_.size()); }
    int workerId(int k) const;
    QVector<int> workerIds() const;
    QString workerName(int k) const;
    QString className(int k) const;
    const DayEntry& entry(int k) const { return entries_[k]; }
    // The choices of the billing-method box: 月固定工资 first, then the stored methods.
    const QStringList& methods() const { return methods_; }

    // Whether some line differs from what the file held when the day was loaded or saved.
    bool isModified() const { return changedCount_ > 0; }
    // The lines that differ, in sheet order.
    QVector<int> changedEntries() const;

    // A newly loaded day: these lines and the methods the file knows. Nothing is modified.
    void reset(QVector<DayEntry> entries, QStringList methods);
    // The lines were saved: each now holds what the file holds (k, its rows).
    void markSaved(const QVector<std::pair<int, StoredRows>>& saved);
    // The user chose not to keep the changes: every line goes back to what the file held.
    void revert();

    // What the day list shows in the four editable cells of entry k: the day's values, with the
    // latest method and price standing in for a day without them; a stored 0 shows blank.
    WageTexts shown(int k) const;
    const DayValues& day(int k) const;
    // Whether entry k takes a price and a workload: not a fixed monthly wage by what it shows.
    bool takesWorkload(int k) const;
    // Whether entry k takes a value in this column: a fixed monthly wage has no price and no workload;
    // a day of work lines takes none of the three numbers.
    bool takesColumn(int k, int column) const;

    const WorkLines& lines(int k) const { return entries_[k].lines; }
    bool hasLines(int k) const { return !entries_[k].lines.isEmpty(); }
    // Whether entry k's day is one of work lines, or shows their mark as its default.
    bool isLinesDay(int k) const { return shownMethod(k) == kLinesMethod; }
    // Sets the work lines of entry k; the day's values become their sums (none when no line is left of
    // a day of lines). Lines without an item or a quantity are dropped.
    void setLines(int k, WorkLines lines);
    // The day's values of these lines: the mark, no price, the sums of quantities and of amounts.
    static DayValues sumsOf(const WorkLines& lines);

    // The sheet entries a job-type tree node lists.
    QVector<int> entriesOf(const WorkerNode& node) const;

    // The row editor leaves entry k with its boxes holding `typed`. Only a change from what the row shows
    // writes the day's values; a new method joins the list either way. When the price or the workload
    // changed and the wage was not typed in the same go, a row priced by the piece or by the day takes
    // price x workload as its wage. Returns whether the row changed. A typed text that is no number throws
    // AmountError and changes nothing.
    bool commit(int k, const WageTexts& typed);

    // Empties the day fields and the defaults of these entries.
    void clear(const QVector<int>& entries);

    // Day's wage = unit price x workload for these entries, skipping fixed monthly wages and entries
    // without a method, price or workload. Returns the entries whose wage was written.
    QVector<int> multiply(const QVector<int>& entries);

    // Sets one number column of these entries, each to its value, as if typed and committed one by one
    // (the wage follows a changed price or workload). Entries that do not take the column are skipped.
    void setColumn(int column, const QVector<int>& entries, const QVector<Amount>& values);
    // Fill down, as on a spreadsheet: the value the first of these entries shows in a number column goes
    // into the others that take the column.
    void fillDown(int column, const QVector<int>& entries);
    // Pastes the lines of `text`, one number a line, into a number column: the first line into the first
    // of these entries that takes the column, and on down. Every line is read by the key rule of the
    // boxes before anything changes; a line that is no number throws AmountError naming it and changes
    // nothing. Returns how many entries were set.
    int pasteColumn(int column, const QVector<int>& entries, const QString& text);

    // Whether any of these entries holds a value of its own for the day.
    bool anyValues(const QVector<int>& entries) const;
    // Fills these entries from another day's values (by worker id): method, price and workload, and the
    // wage as price x workload. A fixed monthly wage is paid once a month: its method comes along, its
    // wage stays empty. Entries without values that day are left as they are. Returns how many were
    // filled.
    int copyFrom(const QHash<int, DayValues>& other, const QVector<int>& entries);
    // Fills these entries' work lines from another day's (by worker id), each at the price given for
    // its item on the loaded day where there is one. Returns how many were filled.
    int copyLinesFrom(const QHash<int, WorkLines>& other, const QVector<int>& entries,
                      const std::function<Amount(int pid)>& priceToday);
    // Takes back typed values by worker id (a draft); a line whose file rows are given is checked
    // against those at the save, as it was when typed.
    struct TypedLine {
        int workerId = 0;
        DayValues values;
        std::optional<StoredRows> typedAgainst;
        WorkLines lines;
        std::optional<WorkLines> linesTypedAgainst;
    };
    void restoreLines(const QVector<TypedLine>& lines);

    // The sum of the day's wages of every entry, whatever the tree shows.
    double dayTotal() const;
    // "当天合计：" and the total with two decimals.
    QString dayTotalText() const;
    // Rows by the piece or by the day without a workload.
    int missingCount() const;
    // "未录入 N 人", or nothing when none is missing.
    QString missingText() const;

signals:
    // The day's values of some entries changed through the sheet (not by a load or a save).
    void edited();
    // The day began or ceased to hold unsaved changes.
    void modifiedChanged(bool modified);

private:
    QString shownMethod(int k) const;
    void setDay(int k, DayValues values);
    // Sets the values and the work lines of entry k together.
    void setEntry(int k, DayValues values, WorkLines lines);
    void addMethod(const QString& unt);
    // Counts the changed lines again after lines were replaced; announces a change of the sum.
    void recount();
    // Runs a command that changes many lines: one edited() at its end.
    template <class F>
    void batch(F&& change);

    QVector<DayEntry> entries_;
    QStringList methods_;
    int changedCount_ = 0;
    int quiet_ = 0;  // inside a command that changes many rows: one edited() at its end
};

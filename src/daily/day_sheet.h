#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QStringList>
#include <QVarLengthArray>
#include <QVector>

#include <optional>
#include <stdexcept>

#include "core/amount.h"
#include "store/worker_nodes.h"

class Database;

// The billing method of a fixed monthly wage: such a row has no unit price and no workload.
inline const QString kFixedMonthly = QStringLiteral("月固定工资");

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

// The day sheet: one row per worker of the roster for the loaded day, with the day's values held typed.
// It owns its worker ids and its date, so nothing another page loads can move a wage under another
// worker; the day list is a view on it and the row editor writes through it. It remembers what the file
// held for each worker when the day was loaded, so that a save writes only the workers the user changed
// and refuses when another writer changed those same workers since.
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

    explicit DaySheet(Database& db, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int workerNum() const { return int(entries_.size()); }
    int workerId(int k) const;
    QVector<int> workerIds() const;
    QString workerName(int k) const;
    QString className(int k) const;
    // The loaded day as yyyy-mm-dd: the date of every statement of the sheet and of new records.
    const QString& edDate() const { return edDate_; }
    const QDateTime& loadedDate() const { return loadedDate_; }
    // The choices of the billing-method box: 月固定工资 first, then the stored methods.
    const QStringList& methods() const { return methods_; }

    // Whether the day holds changes not yet saved. Any key typed into the row editor marks it too.
    bool isModified() const { return modified_; }
    void setModified(bool modified);

    // Loads the day of the picker's value (date and time kept as loadedDate). Throws DbError.
    void loadDay(const QDateTime& picker);

    // What the day list shows in the four editable cells of entry k: the day's values, with the
    // latest method and price standing in for a day without them; a stored 0 shows blank.
    WageTexts shown(int k) const;
    const DayValues& day(int k) const;
    // Whether entry k takes a price and a workload: not a fixed monthly wage by what it shows.
    bool takesWorkload(int k) const;

    // The sheet entries a job-type tree node lists.
    QVector<int> entriesOf(const WorkerNode& node) const;

    // The row editor leaves entry k with its boxes holding `typed`. Only a change from what the row shows
    // writes the day's values and marks the day; a new method joins the list either way. When the price
    // or the workload changed and the wage was not typed in the same go, a row priced by the piece or by
    // the day takes price x workload as its wage. Returns whether the row changed. A typed text that is
    // no number throws AmountError and changes nothing.
    bool commit(int k, const WageTexts& typed);

    // Writes the workers whose day the user changed, all in one transaction: a failure leaves the saved
    // day as it was and the day still marked. A worker whose rows of the day another writer changed
    // since the load stops the whole save with a DbError naming them. Returns false (and writes nothing)
    // when the day holds no unsaved change. Throws DbError.
    bool save();

    // Empties the day fields and the defaults of these entries and marks the day.
    void clear(const QVector<int>& entries);

    // Day's wage = unit price x workload for these entries, skipping fixed monthly wages and entries
    // without a method, price or workload. Marks the day. Returns the entries whose wage was written.
    QVector<int> multiply(const QVector<int>& entries);

    // Sets one number column of these entries, each to its value, as if typed and committed one by one
    // (the wage follows a changed price or workload). Entries that do not take the column are skipped.
    void setColumn(int column, const QVector<int>& entries, const QVector<Amount>& values);

    // The nearest saved day before the loaded one, or an invalid date.
    QDate previousSavedDay() const;
    // Whether any of these entries holds a value of its own for the day.
    bool anyValues(const QVector<int>& entries) const;
    // Fills method, price and workload of these entries from `from`'s saved rows, and the wage as
    // price x workload (a fixed monthly wage is copied). Entries without a row that day are left as
    // they are. Marks the day. Returns how many entries were filled. Throws DbError.
    int copyDay(const QDate& from, const QVector<int>& entries);

    // The changed entries as (worker id, values), for a draft of the day; and taking them back.
    QVector<std::pair<int, DayValues>> changedDays() const;
    void restoreDays(const QVector<std::pair<int, DayValues>>& days);

    // The sum of the day's wages of every entry, whatever the tree shows.
    double dayTotal() const;
    // "当天合计：" and the total with two decimals.
    QString dayTotalText() const;
    // Rows by the piece or by the day without a workload.
    int missingCount() const;
    // "未录入 N 人", or nothing when none is missing.
    QString missingText() const;

signals:
    // The day's values of some entries changed through the sheet (not by a load).
    void edited();

public:
    // One row the file holds for a worker on the loaded day. A worker has one row a day, rarely more.
    struct StoredRow {
        int ord = 0;
        QVariant unt;  // null when the file holds NULL
        Amount price, workload, wage;
        qint64 rowid = 0;  // where the row lies; no part of what it holds
    };
    using StoredRows = QVarLengthArray<StoredRow, 1>;

private:
    struct Entry {
        int workerId = 0;
        int classId = 0;  // 0: unclassified
        QString name;
        QString className;  // empty: no job type, or one that no longer exists
        DayValues day;
        QString lastUnt;  // method and price of the worker's latest saved day, shown as defaults
        Amount lastPrice;
        bool changed = false;  // the user changed the day since the load or the last save
        StoredRows stored;     // what the file held for the worker on this day when loaded or saved
    };

    QString shownMethod(int k) const;
    void rowChanged(int k);
    void setDay(int k, DayValues values);
    void addMethod(const QString& unt);
    // The stored rows of the day per worker id.
    QHash<int, StoredRows> storedRows() const;

    Database& db_;
    QVector<Entry> entries_;
    QStringList methods_;
    QString edDate_;
    int dayOrd_ = 0;
    QDateTime loadedDate_;
    bool modified_ = false;
    int quiet_ = 0;  // inside a command that changes many rows: one edited() at its end
};

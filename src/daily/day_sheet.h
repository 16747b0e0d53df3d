#pragma once

#include <QDateTime>
#include <QStringList>
#include <QVector>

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

// The day sheet of the daily entry page: one entry per worker for the loaded day, held as texts exactly
// as typed or read. The sheet owns its worker ids and its date: nothing another page loads can move a
// wage under another worker. Numbers are read only where a sum or a product is formed.
class DaySheet {
public:
    explicit DaySheet(Database& db);

    // Parallel arrays indexed by the sheet index 0 .. WorkerNum - 1.
    QStringList WorkerName;
    QStringList WorkerClass;  // empty: no job type, or one that no longer exists
    QStringList DayUnt;
    QStringList DaySalaryUnt;
    QStringList DayWorkNum;
    QStringList DaySalaryDay;
    QStringList LastUnt;  // method and price of the worker's latest saved day, shown as defaults
    QStringList LastSalaryUnt;

    int DayOrd = 0;
    QDateTime LoadedDate;
    bool DayModified = false;
    // The choices of the billing-method box: 月固定工资 first, then the stored methods.
    QStringList UntList;

    int workerNum() const;
    int workerId(int k) const;
    const QVector<int>& workerIds() const { return workerIds_; }
    // The loaded day as yyyy-mm-dd: the date of every statement of the sheet and of new records.
    const QString& edDate() const { return edDate_; }

    // Loads the day of the picker's value (date and time kept as LoadedDate). Throws DbError.
    void loadDay(const QDateTime& picker);

    // What the day list shows in the four editable cells of entry k: the day's values, with the
    // latest method and price standing in for a day without them; a stored 0 shows blank.
    WageTexts shown(int k) const;
    WageTexts dayTexts(int k) const;

    // The sheet entries a job-type tree node lists.
    QVector<int> entriesOf(const WorkerNode& node) const;

    // The row editor leaves a row whose cells show `cells` with the boxes holding `typed`. Only a change
    // writes the day fields and marks the day; a new method joins the list either way. Returns whether
    // the row changed (its cells then take the typed texts).
    bool commit(int k, const WageTexts& cells, const WageTexts& typed);

    // Writes the day: its saved rows are replaced by one row per entry with any value, all in one
    // transaction, so a failure leaves the saved day as it was and the day still marked. Returns false
    // (and writes nothing) when the day holds no unsaved change. Throws DbError.
    bool save();

    // Empties the day fields and the defaults of these entries and marks the day.
    void clear(const QVector<int>& entries);

    // Day's wage = unit price x workload for these entries, skipping fixed monthly wages and entries
    // without a method, price or workload; the product is not rounded. Marks the day. Returns the
    // entries whose wage was written. A price or workload that is no number throws DbError before any
    // entry changes.
    QVector<int> multiply(const QVector<int>& entries);

    // The sum of the day's wages of every entry, whatever the tree shows. Throws DbError on a text that
    // is no number.
    double dayTotal() const;
    // "当天合计：" and the total with two decimals.
    QString dayTotalText() const;

private:
    void resize(int n);

    Database& db_;
    QVector<int> workerIds_;
    QVector<int> classIds_;  // 0: unclassified
    QString edDate_;
};

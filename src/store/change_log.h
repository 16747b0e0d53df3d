#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class Database;

// The change log (操作日志): one row per change a committed write made, added in the same transaction
// as the write, so that nothing is logged that did not commit and nothing commits unlogged. Rows are
// only ever added.
namespace changelog {

// What kind of write made the change, as the log and its window name it.
namespace kind {
inline const QString day = QStringLiteral("当天录入");
inline const QString record = QStringLiteral("奖罚借支");
inline const QString worker = QStringLiteral("员工");
inline const QString jobType = QStringLiteral("工种");
inline const QString reason = QStringLiteral("原因");
inline const QString priceList = QStringLiteral("工价");
inline const QString carryOver = QStringLiteral("借支结转");
inline const QString close = QStringLiteral("结账");
inline const QString reopen = QStringLiteral("反结账");
inline const QString restore = QStringLiteral("恢复");
}  // namespace kind

// Every kind, in the order the window offers them.
QStringList kinds();

// One change. workerId 0 and an invalid day when the change belongs to no worker or no date; field names
// what changed ("工作量", "奖励金额"), oldValue and newValue its text before and after (empty where the
// row did not exist before or does not exist after).
struct Entry {
    QString kind;
    int workerId = 0;
    QDate day;
    QString field;
    QString oldValue;
    QString newValue;
};

// Adds the entries inside the caller's transaction, stamped with the time and the connection's actor.
// Throws DbError.
void write(Database& db, const QVector<Entry>& entries);
inline void write(Database& db, const Entry& entry) { write(db, QVector<Entry>{entry}); }

// For the benchmark alone, which times a save with and without its log: write() then adds nothing.
void skipWritesForBenchmark(bool skip);

// A value as the log keeps it: a number in its shortest text, an absent one empty.
QString valueText(const std::optional<double>& value);

// One logged change as the window lists it.
struct Row {
    QString at;  // yyyy-MM-dd HH:mm:ss
    QString who;
    QString kind;
    int workerId = 0;
    QString workerName;  // of the worker row as it is now; empty when there is none
    QDate day;
    QString field, oldValue, newValue;
};

struct Filter {
    QDate from, to;  // the days the changes were made on, both included; invalid: no bound
    int workerId = 0;  // 0: every worker
    QString kind;      // empty: every kind
};

// Every worker the log may name, former ones included, in the order they were added. Throws DbError.
QVector<std::pair<int, QString>> workers(Database& db);

// The changes the filter lets through, newest first, at most limit of them. Throws DbError.
QVector<Row> read(Database& db, const Filter& filter, int limit);

}  // namespace changelog

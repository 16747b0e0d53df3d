#pragma once

#include <QString>
#include <QVector>

#include <optional>

class Database;

// Reward and penalty records: rows of JK, a signed amount of money with an explanation, given to one
// worker for one day. Amounts above 0 are rewards, below 0 penalties; the lists call everything that is
// not above 0 a penalty.
namespace rewards {

struct Record {
    int jkid = 0;
    int workerId = 0;
    QString workerName;
    // Nothing for a record stored without an amount by older builds.
    std::optional<double> money;
    QString date;  // yyyy-mm-dd, as stored
    QString explanation;

    bool isReward() const { return money && *money > 0; }
};

enum class Kind { Reward, Penalty };

// A worker as the roster names him.
struct Worker {
    int id = 0;
    QString name;
};

// The records of these workers, of every date, in the order the table holds them, each with the name
// given here for its worker. One statement, filtered in SQL. Throws DbError.
QVector<Record> loadRecords(Database& db, const QVector<Worker>& workers);

// The `count` smallest positive keys that no record uses, smallest first: what the first-gap rule
// gives each of `count` records added one after another. Throws DbError.
QVector<int> freeKeys(Database& db, int count);

// One record for each worker, all with the same amount, date and explanation; a penalty is stored
// negative whatever the sign typed, a 0 stays 0. Writes all records or none. Returns the new keys, in
// worker order. Throws DbError.
QVector<int> addRecords(Database& db, const QVector<int>& workerIds, Kind kind, double money,
                        const QString& date, const QString& explanation);

// Replaces amount and explanation of one record; the amount is stored as typed, sign included, so a
// penalty edited to a positive amount becomes a reward. The worker and the date never change. Throws
// DbError.
// shown is the record as the list showed it: when the file no longer holds it so (another window or
// program changed or deleted it), nothing is written and changedElsewhere is thrown.
void editRecord(Database& db, const Record& shown, double money, const QString& explanation);

// Deletes these records, as shown, all or none; refuses like editRecord. Throws DbError.
void deleteRecords(Database& db, const QVector<Record>& shown);

}  // namespace rewards

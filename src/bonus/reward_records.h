#pragma once

#include <QString>
#include <QVector>

#include <optional>

class Database;

// Reward and penalty records: rows of JK, a signed amount of money with an explanation, given to one
// worker for one day. Amounts above 0 are rewards, below 0 penalties; the lists call everything that is
// not above 0 a penalty. A reward or penalty may name one of the kept reasons.
// Advances (借支) are listed with them but are rows of their own table: an amount paid before payday,
// deducted at settlement; a negative one is a repayment.
namespace rewards {

struct Record {
    int jkid = 0;  // the key in its table: JK, or advance for an advance
    int workerId = 0;
    QString workerName;
    // Nothing for a record stored without an amount by older builds.
    std::optional<double> money;
    QString date;  // yyyy-mm-dd, as stored
    QString explanation;
    bool advance = false;
    int reasonId = 0;  // 0: no reason
    QString reasonName;

    bool isReward() const { return !advance && money && *money > 0; }
};

enum class Kind { Reward, Penalty, Advance };

// A reason rewards and penalties are given for, as the bookkeeper keeps them.
struct Reason {
    int id = 0;  // 0 for one not stored yet
    QString name;
    std::optional<double> money;  // the amount it usually has
};

// The reasons in the order they were added. Throws DbError.
QVector<Reason> loadReasons(Database& db);
// Stores the list as edited: reasons with an id are changed, those without are added, stored ones no
// longer in the list are deleted. Refuses an empty or repeated name, and deleting a reason records
// still name, before anything is written; all or nothing. Throws DbError.
void saveReasons(Database& db, const QVector<Reason>& reasons);

// A worker as the roster names him.
struct Worker {
    int id = 0;
    QString name;
};

// The records of these workers, of every date, in the order the table holds them, each with the name
// given here for its worker, and after them their advances in the same order. Throws DbError.
QVector<Record> loadRecords(Database& db, const QVector<Worker>& workers);

// The `count` smallest positive keys that no record uses, smallest first: what the first-gap rule
// gives each of `count` records added one after another. Throws DbError.
QVector<int> freeKeys(Database& db, int count);

// One record for each worker, all with the same amount, date, explanation and reason (0: none); a
// penalty is stored negative whatever the sign typed, an advance positive, a 0 stays 0 (an advance of 0
// is refused). Writes all records or none. Returns the new keys, in worker order. Throws DbError, and
// InputError for an advance of 0.
QVector<int> addRecords(Database& db, const QVector<int>& workerIds, Kind kind, double money,
                        const QString& date, const QString& explanation, int reasonId = 0);

// Replaces amount and explanation of one record; the amount is stored as typed, sign included, so a
// penalty edited to a positive amount becomes a reward. The worker and the date never change. Throws
// DbError.
// shown is the record as the list showed it: when the file no longer holds it so (another window or
// program changed or deleted it), nothing is written and changedElsewhere is thrown.
// reasonId replaces the record's reason (0: none); nothing keeps it. An advance has no reason.
void editRecord(Database& db, const Record& shown, double money, const QString& explanation,
                std::optional<int> reasonId = std::nullopt);

// Deletes these records, as shown, all or none; refuses like editRecord. Throws DbError.
void deleteRecords(Database& db, const QVector<Record>& shown);

}  // namespace rewards

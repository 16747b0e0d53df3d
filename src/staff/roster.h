#pragma once

#include <QString>
#include <QVector>

#include "staff/workers.h"

class Database;

struct JobType {
    int id = 0;
    QString name;
};

struct RosterEntry {
    int id = 0;
    QString name;
    int classId = 0;
    QString className;  // empty for an unclassified worker
};

// Job types and workers, each in the order they were added.
struct Roster {
    QVector<JobType> jobTypes;
    QVector<RosterEntry> workers;

    // The group of a worker: the position of its job type, or jobTypes.size() for "未分类". A job type
    // id that names no job type (only possible through outside edits of the file) counts as unclassified.
    int groupOf(const RosterEntry& worker) const;
};

// The current workers; those who left (worker_left) are not among them.
Roster loadRoster(Database& db);

// What the file holds of some workers: wage rows (one per worker and day) with their sum, and
// reward/penalty records, advances. A worker who holds any of them is kept as a former worker: his rows
// must never be handed to a new worker who gets his id.
struct WorkerHoldings {
    int wageDays = 0;
    double wageTotal = 0;
    int records = 0;
    int advances = 0;
    bool isEmpty() const { return wageDays == 0 && records == 0 && advances == 0; }
};
WorkerHoldings holdingsOf(Database& db, const QVector<int>& ids);

// The delete question for these workers: what the file holds of them and what becomes of it.
QString deleteQuestion(int workerCount, const WorkerHoldings& holdings);

// Deletes these workers, all of them or, when a statement fails or one of them is no longer as shown
// (changedElsewhere), none. A worker with wage rows or records is kept as a former worker (离职): he
// leaves the roster, the day sheet and the search, and stays in the settlement and the sheets of every
// period in which he has rows, under his name and job type; his id is never given out again. A worker
// with no rows is removed.
void deleteWorkers(Database& db, const QVector<ShownWorker>& shown);

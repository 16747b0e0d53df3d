#pragma once

#include <QString>
#include <QVector>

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

Roster loadRoster(Database& db);

// Deletes the workers with these ids, all of them or, when a statement fails, none.
// Their salary and reward/penalty rows stay under their ids.
void deleteWorkers(Database& db, const QVector<int>& ids);

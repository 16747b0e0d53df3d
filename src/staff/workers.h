#pragma once

#include <QString>

#include <optional>

class Database;

// The id a new worker gets: the smallest positive id that no worker, no wage row and no reward/penalty
// record uses. A deleted worker's wage rows and records stay in the file under his id, so giving that id
// out again would hand his pay to the new worker.
int unusedWorkerId(Database& db);

// Adds a worker with unusedWorkerId() and returns that id. classId 0: unclassified. Every path that adds
// workers goes through here.
int addWorker(Database& db, const QString& name, int classId);

// Whether a worker of the roster has this name.
bool workerNameExists(Database& db, const QString& name);

// A worker as the user saw him when he chose to change or delete him.
struct ShownWorker {
    int id = 0;
    QString name;
    QString className;  // empty: unclassified
};

// Whether the file still holds the worker as shown (same name, same job type name, not departed).
// Reads inside the caller's transaction.
bool isAsShown(Database& db, const ShownWorker& shown);

// Sets the worker's name and, when given, its job type, both or neither. Refuses (changedElsewhere) and
// writes nothing when the worker is no longer as shown.
void updateWorker(Database& db, const ShownWorker& shown, const QString& name, std::optional<int> classId);

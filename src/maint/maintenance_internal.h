#pragma once

#include <QString>

#include <functional>

// Steps shared by the commands of Maintenance.
namespace maintenance_internal {

// Runs work on a worker thread and waits for it here, letting paint and timer events through so the
// window keeps drawing itself. Input waits until the end: nothing may start while the file is closed.
// An exception of work travels on here.
void runAside(const std::function<void()>& work);

// Rebuilds every index of the closed file at path from its tables (REINDEX); throws a DbError.
void rebuildIndexes(const QString& path);

// Plays a journal left beside db back into db; throws when one remains (see maintenance.cpp).
void settleJournal(const QString& db);

}  // namespace maintenance_internal

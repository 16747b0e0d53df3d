#pragma once

#include <QString>

#include <optional>

class Database;

// Adds a worker with the first free id (1, 2, 4 taken: 3) and returns that id. classId 0: unclassified.
int addWorker(Database& db, const QString& name, int classId);

// Sets the worker's name and, when given, its job type, both or neither.
void updateWorker(Database& db, int id, const QString& name, std::optional<int> classId);

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "store/tables.h"

class QSqlDatabase;
struct sqlite3;

namespace schema {

// The tables of db.mdb with their columns in binding order.
const std::vector<TableLayout>& tables();

// Creates the tables and the indexes the pages read through, in one transaction: all or nothing. Only
// ever run on a new, empty file.
void create(QSqlDatabase& db);

// The tables this build added that the open file lacks (a file of an earlier build); empty when the
// file is current.
QStringList missingTables(QSqlDatabase& db);

// Takes in a file of an earlier build: creates the missing tables in one transaction. Data is never
// touched. beforeChange runs inside the transaction, once it holds the write lock and before anything
// changes; the caller keeps its copy of the file there, and returning false calls the upgrade off
// (upgrade then returns false). Returns true when the file is current, also when nothing was missing.
bool upgrade(QSqlDatabase& db, const std::function<bool()>& beforeChange = {});

// For a file of an earlier build that cannot be written: empty temporary tables of the same names on
// this connection, so every statement reads the file as a current one with nothing in the new tables.
void standInForMissing(QSqlDatabase& db);

// Adds indexes a file made by an earlier build may lack. Indexes only: data is never touched.
void ensureIndexes(QSqlDatabase& db);

// Empty when the file holds exactly what this program makes: the tables as created above (a file of an
// earlier build may lack the tables upgrade() adds), the key
// indexes, our lookup indexes and those earlier builds made (ensureIndexes migrates them), the engine's
// statistics, and nothing else (no trigger, no view, no other table or index). Otherwise a description
// of the first difference. Reads only; an engine failure throws a DbError.
QString difference(sqlite3* db);

}  // namespace schema

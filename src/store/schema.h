#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QSqlDatabase;
struct sqlite3;

// The tables of db.mdb with their columns in binding order: rows of salary, JK and temp_ffb are
// inserted by position.
struct TableLayout {
    QString name;
    QStringList columns;
};

namespace schema {

const std::vector<TableLayout>& tables();

// Creates the tables and the indexes the pages read through. Only ever run on a new, empty file.
void create(QSqlDatabase& db);

// Adds indexes a file made by an earlier build may lack. Indexes only: data is never touched.
void ensureIndexes(QSqlDatabase& db);

// Empty when the file holds exactly what this program makes: the five tables as created above, the key
// indexes, our lookup indexes and those earlier builds made (ensureIndexes migrates them), the engine's
// statistics, and nothing else (no trigger, no view, no other table or index). Otherwise a description
// of the first difference. Reads only; an engine failure throws a DbError.
QString difference(sqlite3* db);

}  // namespace schema

#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QSqlDatabase;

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

// Empty when the open file holds every table with at least the columns above, in that order;
// otherwise a description of the first difference found.
QString layoutProblem(QSqlDatabase& db);

}  // namespace schema

#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The payroll's tables, described once for both engines: each engine writes its own CREATE TABLE from
// this, so a table added here is made on the file and on the server alike. The names are the stored
// format and never change.
// A table's name and its columns in binding order: rows of salary, JK and temp_ffb are inserted by
// position.
struct TableLayout {
    QString name;
    QStringList columns;
};

namespace tables {

enum class Kind {
    Integer,
    Real,
    Text,   // compared and sorted: byte by byte on both engines
    Label,  // only shown (the pay sheet's cells)
    Date,   // ISO text yyyy-mm-dd on the file, a date on the server
};

struct Column {
    QString name;
    Kind kind;
    QString rule;  // what follows the type: "NOT NULL PRIMARY KEY", "NOT NULL DEFAULT ''", or nothing
};

// How the server numbers a table's rows in the order they were added, as the file's row id does.
enum class RowOrder { Unique, Key, Plain };

struct Table {
    QString name;
    std::vector<Column> columns;
    RowOrder rowOrder;
    // Files of earlier builds lack the table; opening one adds it.
    bool addedLater = false;
};

const std::vector<Table>& all();
// The same tables by name and columns alone.
const std::vector<TableLayout>& layouts();

// An index the statements read through, declared here once for both engines like the tables: each
// engine makes it with its tables; a file of an earlier build gets it when it is opened for writing, a
// server database when it is upgraded to serverVersion, the schema version that added it.
struct Index {
    QString name;
    QString table;
    QStringList columns;
    int serverVersion = 1;
    // The file ends every index entry with the row's id, so equal keys come in the order the rows were
    // added; on the server the rowid column is named last to keep that order.
    bool serverEndsWithRowid = false;
};

const std::vector<Index>& indexes();
// CREATE INDEX as the file keeps it in its schema, and as the server is told it.
QString createIndex(const Index& index);
QString serverCreateIndex(const Index& index);

// CREATE TABLE as each engine is told it.
QString fileCreate(const Table& table);
QString serverCreate(const Table& table);

// The column's type on the server, without its rule, for a table of rows read from a parameter;
// rowid is the server's row number.
QString serverType(const QString& table, const QString& column);

}  // namespace tables

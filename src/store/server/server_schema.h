#pragma once

#include <QSqlQuery>
#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <functional>

// The payroll's tables on a database server: the five tables of the embedded file with the same names
// and columns, dates as date, a rowid column where the program lists rows in the order they were added,
// the same indexes, and a version the program checks at connect.
namespace serverschema {

constexpr int kVersion = 6;

// Taken while the tables of an empty database are made, so that two clerks starting at once make them
// once. Writers take turns on a table lock instead (it needs the right to write).
constexpr qint64 kSetUpLock = 0x7061'7972'6f6c'6cLL;

// What check() says of a database that holds no table at all: it is set up on the first connect.
inline const QString kEmpty = QStringLiteral("empty");

// Empty when the database holds the payroll tables of this version; kEmpty when it holds no table;
// otherwise what is wrong, in a sentence. run executes one statement and throws on failure.
QString check(const std::function<QSqlQuery(const QString&)>& run);

QStringList createStatements();
// What check() says of a database of an earlier version: upgradeStatements() bring it up to this one.
inline const QString kOlder = QStringLiteral("older");
// Run in one transaction, they take a database of fromVersion to this version; data is never touched.
QStringList upgradeStatements(int fromVersion);
// The connection's own pay-sheet table.
QString temporaryPaySheetTable();
// One row, one column: true when the connected user may change the payroll.
QString writableQuery();

}  // namespace serverschema

#pragma once

#include <QString>
#include <QStringList>

class Database;

// Moving a payroll between a server and the embedded file format. A backup of a server is a .gzbk file
// like any other (the embedded file), so every backup restores anywhere, and the same two steps move a
// workshop's file onto a server and back.
namespace servertransfer {

// Writes a consistent snapshot of the server's payroll into a new embedded file at path (which must not
// exist): one read-only transaction that sees no other clerk's later saves, while they go on working.
void exportTo(Database& server, const QString& path);

// The other connections to the server's payroll database: who they are, for the message that refuses
// a restore while they are connected. Empty when this connection is alone.
QStringList otherConnections(Database& server);

// Replaces the server's payroll with the content of the embedded file at path, in one transaction, when
// no other connection is connected; otherwise throws a DbError naming them. The file is checked as a
// file is at start-up first.
void importFrom(Database& server, const QString& path);

}  // namespace servertransfer

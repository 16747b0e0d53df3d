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

#include "store/copy_steps.h"

// Backup and restore of a payroll on a server: an export to and an import from the file format. The
// server's storage is its administrator's: the program does not compact it.
class ServerCopies final : public CopySteps {
public:
    explicit ServerCopies(Database& server) : server_(server) {}

    // The clerks go on working: the export reads one snapshot while they save.
    void backup(const QString& target, const StepHooks& hooks) override;
    QString notRestored() const override;
    // What the server holds is kept as a backup file first, then replaced by the file's content.
    std::unique_ptr<RestoreSteps> restore(const QString& source) override;
    void compact(const StepHooks& hooks) override;

private:
    Database& server_;
};

#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

#include "core/errors.h"

class CopySteps;
class Database;
class Dialect;

// Many rows of one table written together (a day's rows, a transfer, demo data). Without a key the rows
// are inserted in their order; with one, each row updates the row whose key is its last value.
struct RowWrite {
    QString table;
    QStringList columns;  // the values of each row, in this order; a keyed write ends with the key
    QString key;
    QVector<QVariantList> rows;
};

// What start-up holds before it opens the data and until the program ends: on a file, the lock that
// tells a second copy of the program that another one writes there.
struct StartClaim {
    std::shared_ptr<void> hold;
    // Asked when another copy writes there already: 是 opens read-only, 否 quits. Empty otherwise.
    QString secondCopyQuestion;
};

// Whether every writing transaction is checked for its change note (PAYROLL_CHECK_NOTES).
bool checksNotes();

// Everything that differs between the embedded file and a database server, chosen once from the
// location. Database runs statements, kept queries and change notes through it and asks nothing else.
class Engine {
public:
    virtual ~Engine() = default;

    virtual const Dialect& dialect() const = 0;

    // Connects the named connection, setting up or upgrading the schema; throws a DbError saying what is
    // wrong and what to do. isWritable() tells afterwards whether writes can succeed.
    virtual void open(const QString& connection) = 0;
    virtual bool isWritable() const = 0;
    // What the main window shows at start-up when nothing can be written; empty when it can.
    virtual QString writeWarning() const = 0;
    // Why a statement cannot run while the connection is closed (a failed start, a closed file).
    virtual QString notOpenMessage() const = 0;

    // What the status bar and the messages name: the file's path, or the server and database.
    virtual QString location() const = 0;
    // The line at the foot of the window that tells the user where the data is.
    virtual QString locationLine() const = 0;
    // The file's absolute path; empty where the data is no file on this computer.
    virtual QString filePath() const { return {}; }
    // The text that names the place again (the connection dialog starts from it).
    virtual QString locationText() const = 0;

    // A refused statement as the user reads it; a connection that is gone carries the state 08006.
    virtual DbError failure(const QSqlError& error) const = 0;
    // A value as the driver is to be given it.
    virtual QVariant bindable(const QVariant& value) const { return value; }
    // Whether a statement without parameters is sent once instead of being prepared, run and dropped,
    // and whether a kept read's rows arrive in one piece (a page's worth) instead of one at a time.
    virtual bool sendsPlainStatementsOnce() const { return false; }
    virtual bool readsKeptRowsWhole() const { return false; }

    // The transaction protocol: the statements that open a writer's transaction (writers take turns);
    // whether a failed attempt runs again from the start (bodyStarted: the body's statements were sent);
    // how many attempts in all, and what the user reads when they all failed.
    virtual QStringList beginTransaction() const = 0;
    virtual bool mayRetry(const DbError& failure, bool bodyStarted) const = 0;
    virtual int transactionAttempts() const { return 1; }
    virtual DbError gaveUp(const DbError& last) const { return last; }
    // Waits before attempt number `attempt` (2, 3, ...) so the other writer can finish.
    virtual void waitBeforeAttempt(int /*attempt*/) const {}

    // The rows of the payroll's tables written so far (the pay sheet's own table not counted): on the
    // file since it was opened, on a server in the open transaction. Counted only where the
    // environment sets PAYROLL_CHECK_NOTES, as the tests do; 0 otherwise.
    virtual qint64 rowsWritten(Database& db) const = 0;

    // Writes the rows the quickest way the engine has, inside the caller's transaction.
    virtual void writeRows(Database& db, const RowWrite& write) const = 0;
    // After a bulk write (a transfer, demo data): refreshes the engine's statistics, outside a
    // transaction, so the next reads are planned for the data as it now is.
    virtual void afterBulkWrite(Database& db) const = 0;

    // Where the crash draft of the day being typed is kept: another place never sees it.
    virtual QString draftPath() const = 0;
    // The file the background check reads for damage; empty where the engine keeps its own storage.
    virtual QString fileToCheck() const { return {}; }
    // Whether the program compacts this store; a server's storage is the administrator's.
    virtual bool offersCompaction() const = 0;
    // Backup, restore and compaction of this store, through the connection db.
    virtual std::unique_ptr<CopySteps> copySteps(Database& db) const = 0;
    // Whether the program keeps dated copies of the data by itself (at the first start of a day, at a
    // clean exit) and offers them to restore; a server's copies are its administrator's nightly dump.
    virtual bool keepsAutomaticBackups() const = 0;

    // Opens the file read-only from the next open() on: another copy of the program writes it.
    virtual void setReadOnlyBecauseOpenElsewhere() {}
    // Where open() kept the file as it was before it took in a file of an earlier build; empty otherwise.
    virtual QString upgradeCopy() const { return {}; }
    // The password for the next open(), kept in memory only; and what to ask when it was refused.
    virtual void setPassword(const QString& /*password*/) {}
    virtual QString passwordQuestion() const { return {}; }

    virtual StartClaim claimAtStart() const { return {}; }

    // Who the change log names for this connection's writes: the user logged in to this computer; on a
    // server the role it connects as (the server stamps its own name over it).
    virtual QString actor() const;
};

#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "core/errors.h"
#include "store/changes.h"
#include "store/engine.h"
#include "store/location.h"

class Dialect;
class Engine;

// Statements a connection keeps prepared, by their text, while no Query has them out.
struct KeptStatements {
    std::unordered_map<QString, QSqlQuery> idle;
};

// One open statement: walk it with next(), read columns by name or by position. The statement is
// closed when the object goes, so no result outlives the step that reads it. A kept statement goes back
// to its connection then, unless the connection was closed in between.
class Query {
public:
    explicit Query(QSqlQuery q) : q_(std::move(q)) {}
    Query(QSqlQuery q, std::weak_ptr<KeptStatements> keeper, QString sql)
        : q_(std::move(q)), keeper_(std::move(keeper)), sql_(std::move(sql)) {}
    Query(Query&&) = default;
    Query& operator=(Query&&) = delete;
    ~Query();

    bool next() { return q_.next(); }
    int column(const QString& name) const;  // throws when the result has no such column
    QVariant value(int column) const { return q_.value(column); }
    QVariant value(const QString& name) const { return q_.value(column(name)); }
    QString text(int column) const { return q_.value(column).toString(); }
    QString text(const QString& name) const { return text(column(name)); }
    int integer(int column) const { return q_.value(column).toInt(); }
    int integer(const QString& name) const { return integer(column(name)); }
    double number(int column) const { return q_.value(column).toDouble(); }
    double number(const QString& name) const { return number(column(name)); }
    bool isNull(int column) const { return q_.value(column).isNull(); }

private:
    QSqlQuery q_;
    std::weak_ptr<KeptStatements> keeper_;
    QString sql_;
};

// One statement prepared once and run for many rows, for writes of a whole day or of demo data.
// A refusal throws a DbError with the engine's message.
class Statement {
public:
    Statement(QSqlQuery q, const Engine& engine) : q_(std::move(q)), engine_(&engine) {}
    Statement(Statement&&) = default;
    ~Statement() { q_.finish(); }
    void run(const QVariantList& values);

private:
    QSqlQuery q_;
    const Engine* engine_;
};

// The program's one connection to its data: the embedded file db.mdb, or a payroll database on a
// server. Every statement of every page runs through it, one at a time: exec() for statements that
// return nothing, query() to walk rows. Text values are always bound parameters. The connection never
// opens by itself: a statement while it is closed or paused throws. On a server, a connection the
// server or the network dropped is opened again once at the next statement.
class Database {
public:
    // Nothing is opened yet. The password of a server is kept in memory only, for this connection.
    explicit Database(const Location& where, QString password = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The engine of the place the connection leads to, chosen once.
    Engine& engine() { return *engine_; }
    const Engine& engine() const { return *engine_; }
    // The file's absolute path; empty on a server.
    QString path() const { return engine_->filePath(); }
    void setPassword(const QString& password) { engine_->setPassword(password); }
    // What the status bar names: the file's path, or the server and database.
    QString location() const { return engine_->location(); }
    // The statements that differ between the embedded file and the server.
    const Dialect& dialect() const { return engine_->dialect(); }

    // Opens the file, creating it with the schema when it does not exist. A file that exists but is not a
    // payroll file this program made, or is damaged where a quick look can tell, is never written to:
    // open() throws a DbError that says what is wrong and what to do, with the engine's words as a
    // detail line. The one exception is a journal left by an interrupted save, which the engine rolls
    // back first. A file or folder that cannot be written is opened read-only (see isWritable()). A file
    // of an earlier build is taken in (schema::upgrade) in one transaction, after a copy of it is kept
    // (upgradeCopy()); a read-only one is read as it is.
    void open();
    void close();
    bool isOpen() const;

    // False when the open file or its folder cannot be written, or the file is opened read-only on
    // purpose: reading works, every write fails.
    bool isWritable() const { return engine_->isWritable(); }

    // Opens the file read-only from the next open() on, whatever the file allows: another copy of the
    // program has it open for writing. Nothing is written, not even the upgrade of an older file.
    void setReadOnlyBecauseOpenElsewhere() { engine_->setReadOnlyBecauseOpenElsewhere(); }

    // Where open() keeps the file as it was before it took in a file of an earlier build: the name
    // db-before-upgrade.gzbk beside the file, or a dated one when that is taken. Empty when no upgrade
    // was made.
    QString upgradeCopy() const { return engine_->upgradeCopy(); }
    // What the main window shows at start-up when the file cannot be written; empty when it can.
    QString writeWarning() const { return engine_->writeWarning(); }

    // Closes the connection for work on the file itself (backup, restore, compaction). Until resume(),
    // every statement throws a DbError saying the file is busy, so nothing can reopen it half-way.
    void pause();
    // Ends the pause and opens the file again; throws like open().
    void resume();

    void exec(const QString& sql, const QVariantList& binds = {});
    Query query(const QString& sql, const QVariantList& binds = {});
    // For the reads a page makes on every load, a page's worth of rows: the statement stays prepared on
    // the connection and is run again with new values, so the server neither plans it again nor takes
    // three round trips (prepare, run, drop) for it. The text must be one of the program's own: values
    // go in binds.
    Query keptQuery(const QString& sql, const QVariantList& binds = {});
    // The first column of the first row, or a null value when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});

    Statement prepare(const QString& sql);

    // The smallest positive id not used in table.column, walking the ids in ascending order.
    int firstGapId(const QString& table, const QString& column);

    // Many rows of one table in one go, the quickest way the engine has; inside a transaction.
    void writeRows(const RowWrite& write) { engine_->writeRows(*this, write); }
    // Ends a bulk write (a transfer, demo data) by refreshing the engine's statistics.
    void afterBulkWrite() { engine_->afterBulkWrite(*this); }

    // Runs body inside one transaction; any exception rolls everything back and travels on. Nested
    // calls join the outer transaction. Writers take turns: on the file the engine lets one in at a
    // time (BEGIN IMMEDIATE), on a server a transaction-long lock does the same. A transaction the
    // server breaks off for a conflict with another writer, or whose connection was found gone before
    // its body was sent, runs again from the start, a few times at most, so body must be safe to run
    // again. Where the environment sets PAYROLL_CHECK_NOTES (the tests do), a transaction that wrote
    // rows of the payroll and noted no change for a listener fails and is rolled back.
    void transaction(const std::function<void()>& body);

    // Every write says what it changed. Inside a transaction the notes gather and reach the listener
    // once, after COMMIT; a rollback drops them. Outside a transaction the statement has committed
    // already, so its note goes at once. The engine behind the connection plays no part in this.
    void note(const Changes& change);
    void note(const RosterChange& change) { note(Changes{change, std::nullopt, false}); }
    void note(const RecordsChange& change) { note(Changes{std::nullopt, change, false}); }
    // Who hears the committed changes: the payroll file, which passes them on to the pages.
    void setChangeListener(std::function<void(const Changes&)> listener) { listener_ = std::move(listener); }

private:
    void ensureOpen();
    void reconnect();
    QSqlQuery run(const QString& sql, const QVariantList& binds, bool keep = false);
    void dropKeptStatements();

    std::unique_ptr<Engine> engine_;
    QString connectionName_;
    std::shared_ptr<KeptStatements> kept_ = std::make_shared<KeptStatements>();
    std::function<void(const Changes&)> listener_;
    Changes pending_;
    int transactionDepth_ = 0;
    // Set once open() succeeded and until close(): a connection found closed then was lost, not refused.
    bool opened_ = false;
    bool lost_ = false;
    bool paused_ = false;
};

#pragma once

#include "store/engine.h"
#include "store/server_address.h"

class QSqlDatabase;

// A payroll database on a PostgreSQL server that several clerks use at once. Writers take turns by a
// lock on a payroll table that only a user allowed to write may take; a transaction the server breaks
// off for a conflict runs again; a connection the server dropped is opened again at the next action.
class ServerEngine final : public Engine {
public:
    ServerEngine(ServerAddress address, QString password);

    const Dialect& dialect() const override;
    void open(const QString& connection) override;
    bool isWritable() const override { return writable_; }
    QString writeWarning() const override;
    QString notOpenMessage() const override;
    QString location() const override { return address_.describe(); }
    QString locationLine() const override;
    QString locationText() const override { return address_.url(); }
    DbError failure(const QSqlError& error) const override;
    QVariant bindable(const QVariant& value) const override;
    bool sendsPlainStatementsOnce() const override { return true; }
    bool readsKeptRowsWhole() const override { return true; }
    QStringList beginTransaction() const override;
    bool mayRetry(const DbError& failure, bool bodyStarted) const override;
    int transactionAttempts() const override { return 4; }
    DbError gaveUp(const DbError& last) const override;
    void waitBeforeAttempt(int attempt) const override;
    qint64 rowsWritten(Database& db) const override;
    void writeRows(Database& db, const RowWrite& write) const override;
    void afterBulkWrite(Database& db) const override;
    QString draftPath() const override;
    bool offersCompaction() const override { return false; }
    // In server_transfer.cpp, with the export and import it is made of.
    std::unique_ptr<CopySteps> copySteps(Database& db) const override;
    bool keepsAutomaticBackups() const override { return false; }
    void setPassword(const QString& password) override { password_ = password; }
    QString passwordQuestion() const override;
    QString actor() const override { return address_.user; }

private:
    void setUp(QSqlDatabase& db);

    ServerAddress address_;
    QString password_;
    bool writable_ = true;
};

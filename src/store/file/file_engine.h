#pragma once

#include "store/engine.h"

class QSqlDatabase;

// The embedded file db.mdb: one file beside the program or in the user's data folder, opened by the
// engine inside this process. Writers take turns by the engine's own lock; a second copy of the program
// is kept from writing by a lock beside the file.
class FileEngine final : public Engine {
public:
    explicit FileEngine(QString absolutePath);

    const Dialect& dialect() const override;
    void open(const QString& connection) override;
    bool isWritable() const override { return writable_; }
    QString writeWarning() const override;
    QString notOpenMessage() const override;
    QString location() const override;
    QString locationLine() const override;
    QString filePath() const override { return path_; }
    QString locationText() const override { return path_; }
    DbError failure(const QSqlError& error) const override;
    QStringList beginTransaction() const override { return {QStringLiteral("BEGIN IMMEDIATE")}; }
    // The engine waits for the other writer itself (busy_timeout): a refusal is final.
    bool mayRetry(const DbError&, bool) const override { return false; }
    qint64 rowsWritten(Database&) const override { return written_; }
    void writeRows(Database& db, const RowWrite& write) const override;
    void afterBulkWrite(Database& db) const override;
    QString draftPath() const override;
    QString fileToCheck() const override { return path_; }
    bool offersCompaction() const override { return true; }
    std::unique_ptr<CopySteps> copySteps(Database& db) const override;
    bool keepsAutomaticBackups() const override { return true; }
    void setReadOnlyBecauseOpenElsewhere() override { openElsewhere_ = true; }
    QString upgradeCopy() const override { return upgradeCopy_; }
    StartClaim claimAtStart() const override;

private:
    void configure(QSqlDatabase& db);
    QString keepCopyBeforeUpgrade(QSqlDatabase& db);

    QString path_;
    bool writable_ = true;
    bool openElsewhere_ = false;
    QString upgradeCopy_;
    qint64 written_ = 0;
};

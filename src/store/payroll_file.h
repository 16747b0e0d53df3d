#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "store/changes.h"
#include "store/location.h"

class Database;
class FileHealthCheck;

// The open payroll file: it owns the one connection and tells every page what changed in it, so that
// pages and dialogs never call each other to reload. Every write signals by itself once it has committed
// (a failed or rolled-back write signals nothing); pages only listen. A hidden page may note the signal
// and reload when it is next shown.
class PayrollFile : public QObject {
    Q_OBJECT
public:
    // Nothing is opened yet.
    explicit PayrollFile(const Location& location, QObject* parent = nullptr);
    ~PayrollFile() override;

    Database& db() { return *db_; }
    // The file's absolute path; empty on a server.
    QString path() const;

    // Opens the file; throws DbError when it cannot be used. Announces fileReplaced on success, and
    // starts reading the whole file for damage in the background (damageFound), after the check delay.
    void open();

    // How long after an open the background check waits before it reads the file: the window paints
    // and answers its first clicks without sharing the processor with it. Tests that watch the check
    // set 0.
    void setCheckDelay(int milliseconds) { checkDelayMs_ = milliseconds; }

    // What to tell the bookkeeper at once when the open file or its folder cannot be written; empty
    // when it can.
    QString writeWarning() const;

    // Pauses the store, runs work on the closed file, then opens the file again, whether work ended
    // normally or threw. work returns whether it put another file in place of db.mdb; only then does
    // fileReplaced follow the reopen. An exception of work travels on after the reopen; a failing
    // reopen throws its own DbError and signals nothing.
    void withFileClosed(const std::function<bool()>& work);

signals:
    // Workers or job types were added, changed or deleted.
    void rosterChanged(const RosterChange& change);
    // Reward/penalty records or saved days changed.
    void recordsChanged(const RecordsChange& change);
    // Items or prices of the price list were added or changed.
    void priceListChanged();
    // Everything may have changed: the file was opened at start-up, restored or compacted.
    void fileReplaced();
    // The background check found the open file damaged: what is wrong and what to do (restore a backup).
    void damageFound(const QString& description);

private:
    void startCheck();

    std::unique_ptr<Database> db_;
    FileHealthCheck* healthCheck_;
    int checkDelayMs_ = 2000;

public:
    // The whole-file check that runs in the background after every open.
    FileHealthCheck& healthCheck() { return *healthCheck_; }
};

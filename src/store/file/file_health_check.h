#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QThread;

// Reads every page of the payroll file on a thread of its own after the file is opened, so that damage
// anywhere (the big salary table included) is found without making start-up or any command wait.
//
// It reads without taking the engine's locks, so a save on the program's own connection never waits for
// it. A save running at the same moment can make that lock-free read see pages half-way through a
// change; so what looks like damage is checked a second time with the locks, and only damage found both
// times is reported.
class FileHealthCheck : public QObject {
    Q_OBJECT
public:
    explicit FileHealthCheck(QObject* parent = nullptr);
    // Stops a running check and waits for its thread.
    ~FileHealthCheck() override;

    // Starts checking the file at path after delayMs and returns at once; a check already running is
    // stopped first. The check counts as running from here on, the wait included.
    void start(const QString& path, int delayMs = 0);
    // Interrupts a running check and waits until it has let go of the file; no signal follows. Backup,
    // restore and compaction call this before they work on the file.
    void stop();
    bool isRunning() const;

signals:
    // The file is damaged: what is wrong and what to do, then the engine's words on a detail line.
    void damageFound(const QString& description);
    // A check ran to its end, whatever it found.
    void finished();

public:
    // What a running check shares with its thread.
    struct Run;

private:
    std::shared_ptr<Run> run_;
    QThread* thread_ = nullptr;
};

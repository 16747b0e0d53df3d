#pragma once

#include <QString>

// One copy of the program per data file. Two copies saving into the same db.mdb overwrite each other's
// days without a word, so the second start on a file is told and opens it read-only or not at all.
//
// The lock is the system's own lock (flock) on a small file beside the data file, named after the file
// the path leads to, so another spelling of the path or a symbolic link finds the same lock. The system
// lets go of it when the process ends in any way, a crash or a kill included: a lock file left on disk
// never blocks the next start.
class InstanceLock {
public:
    enum class State {
        Held,         // this process holds the lock until the object goes
        HeldByOther,  // another running copy of the program has the file open
        Unavailable,  // no lock can be taken here (a read-only folder without a lock file, a file system
                      // without locks); the program goes on without one
    };

    explicit InstanceLock(const QString& dbPath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }

    // The lock file for db.mdb at dbPath: beside the file the path leads to, links followed.
    static QString lockPathFor(const QString& dbPath);

    // The question the second start asks: open read-only (Yes) or quit (No).
    static QString secondCopyQuestion(const QString& dbPath);

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};

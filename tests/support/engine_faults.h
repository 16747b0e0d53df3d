#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Stands between the database engine and the disk for the whole process while it lives: connections
// opened meanwhile write, flush and open through it, and it makes chosen steps fail as a full disk or a
// failing disk would, on the files whose name contains a given part. Connections opened before it, and
// the program's own plain file copies, go past it untouched.
class EngineFaults {
public:
    EngineFaults();
    ~EngineFaults();
    EngineFaults(const EngineFaults&) = delete;
    EngineFaults& operator=(const EngineFaults&) = delete;

    // Every write to such a file fails with code (SQLITE_FULL is what the engine says on a full disk).
    void failWrites(const QString& namePart, int code);
    // Every flush of such a file to disk fails with code; its writes went through.
    void failSyncs(const QString& namePart, int code);
    // Runs at each flush of such a file, on whatever thread the engine works on, before the flush.
    void onSync(const QString& namePart, std::function<void()> work);

    // Every file the engine opened through it, in order.
    QStringList opened() const;
};

// Makes the index of the closed file at path disagree with its table, as a stray write into an index
// page would: change runs on the table while the index is hidden from the engine, which then keeps
// the index's old entries. The pages themselves stay sound, so the page check finds nothing.
void makeIndexStale(const QString& path, const QString& index, const QString& change);

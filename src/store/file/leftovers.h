#pragma once

#include <QString>
#include <QStringList>

// What a crash can leave beside db.mdb, and the only files the program ever removes on its own. Each
// is removed only when it is certainly the program's own and certainly unused.
namespace leftovers {

// The file a path to db.mdb leads to, links followed; the path itself when it leads nowhere yet.
QString realPath(const QString& dbPath);

// A rollback journal whose header is zero: the engine ignores it and never rolls it back, but as long
// as it lies there a backup cannot tell it from a save in progress. It is removed while this process
// holds the database's exclusive lock, so no other program is reading or saving at that moment.
// A journal with a header is left alone: it may hold the only copy of what a save overwrote. Returns
// whether the journal was removed.
bool removeIgnoredJournal(const QString& dbPath);

// The temporary files of an interrupted restore (db.mdb.tmp-XXXXXX and the engine's -journal, -wal and
// -shm beside it, db-before-restore….gzbk.tmp-XXXXXX) and of an interrupted compaction (db_temp.mdb and
// the same three beside it) in the folder of the data file.
// Only plain files of exactly these names are removed. Called at start-up by the copy of the program
// that holds the instance lock, when nothing can be writing them. Returns the names removed.
QStringList removeInterruptedWork(const QString& dbPath);

}  // namespace leftovers

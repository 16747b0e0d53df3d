#pragma once

#include <QString>

#include <sqlite3.h>

// Whether a file on disk is a payroll file this program made and is whole. Used before the program
// opens db.mdb and before a backup is restored over it. Nothing here ever writes: the file is opened
// read-only, a journal beside it is left where it is, and the file stays byte for byte as it was.
namespace filecheck {

enum class Depth {
    Whole,   // every page of the file is read (PRAGMA quick_check): a second or so on ten years of data
    Layout,  // the header, the schema and the roster's tables only, for a start-up that must be quick
};

// Empty when the file passes; otherwise what is wrong and what to do, in a sentence or two, followed by
// a detail line with the engine's own message when the engine gave one.
QString problem(const QString& path, Depth depth = Depth::Whole);

// Every index read whole against its table: empty when each holds the same rows with the same values,
// otherwise which index differs. The page check does not compare them, and the settlement sums through
// its covering indexes, so an index that disagrees shows sums that no row holds. Throws DbError when
// the engine cannot read the file.
QString indexProblem(sqlite3* db);

// What the page check and the index comparison found in a file that is about to take db.mdb's place.
struct Whole {
    QString problem;  // as problem() with Depth::Whole: the file is refused
    QString indexes;  // as indexProblem(): the indexes are to be made again from the tables
};

// problem() with Depth::Whole and indexProblem() at once, the reads shared among threads of their own
// (each on a connection of its own), so that a file step waits for the longest read, not their sum.
// Without readPages, only the indexes are compared (problem stays empty).
Whole wholeFile(const QString& path, bool readPages = true);

// Why the file cannot be read as an engine file at all (kindProblem(), unreadable, empty, or not
// starting with the engine's header); empty when its header is the engine's.
QString headerProblem(const QString& path);

// Why the path is no plain file that can be read as one (missing, a link that leads nowhere or in a
// circle, a folder, a FIFO, a device, a socket); empty for a plain file. Looks at the file's kind only and
// never opens it, so it cannot hang.
QString kindProblem(const QString& path);

// True when a rollback journal with content lies beside the file: a save was interrupted or is in
// progress.
bool hasJournal(const QString& path);
QString journalPath(const QString& path);

}  // namespace filecheck

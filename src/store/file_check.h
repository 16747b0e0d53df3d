#pragma once

#include <QString>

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

// Why the file cannot be read as an engine file at all (missing, a folder, unreadable, empty, or not
// starting with the engine's header); empty when its header is the engine's.
QString headerProblem(const QString& path);

// True when a rollback journal with content lies beside the file: a save was interrupted or is in
// progress.
bool hasJournal(const QString& path);
QString journalPath(const QString& path);

}  // namespace filecheck

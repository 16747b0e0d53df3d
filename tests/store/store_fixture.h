#pragma once

// Files for the store tests: a good payroll file and the ways a file can be wrong, and a second copy of
// the test program run as a child process that holds a lock, dies in a save or reads as another user.

#include <QByteArray>
#include <QMetaType>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace fixture {

// A payroll file made by the program, with a few workers and enough salary rows to span many pages.
void makeGoodFile(const QString& path, int salaryRows = 3000);
// Where in the file the root page of salary's rows lies, a little past its start: a write there damages
// what every read of the wage rows goes through, wherever the other tables' pages happen to lie.
qint64 salaryPageOffset(const QString& path);
// Runs statements on the file through a connection of its own.
void runSql(const QString& path, const QStringList& statements);
void writeBytes(const QString& path, const QByteArray& bytes);
QByteArray digest(const QString& path);
// Names and sizes of every entry of the folder, to see that nothing was left beside the file.
QStringList folderListing(const QString& folder);

// The child modes. A test program calls handleChildMode() first thing in main(); it returns -1 when
// the arguments name no child mode.
int handleChildMode(int argc, char** argv);

// Starts this program as a child with the given mode arguments. asOtherUser: when running as root, the
// child drops to an unprivileged user, so that file permissions apply to it.
bool startChild(QProcess& child, const QStringList& arguments, bool asOtherUser = false);
// Runs a child to its end and returns what it printed.
QString runChild(const QStringList& arguments, bool asOtherUser = false);
bool runningAsRoot();

// A journal beside path, left by a process killed half-way through a save that changed every salary row.
void leaveInterruptedSave(const QString& path);

// Makes a test file at a path: the column type of the table tests that try one file per row.
using Maker = std::function<void(const QString& path)>;

// A good file, then these statements run on it (none: the good file as it is).
inline Maker goodFileThen(const QStringList& statements) {
    return [statements](const QString& path) {
        makeGoodFile(path);
        if (!statements.isEmpty()) runSql(path, statements);
    };
}

}  // namespace fixture

Q_DECLARE_METATYPE(fixture::Maker)

#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "store/location.h"

class Database;

// One timed action of the benchmark. The function prepares what it needs, times only the action itself
// and returns the seconds it took. dbPath is a private copy of the database given on the command line,
// made afresh for every run, so cases that write leave the original alone.
using BenchCase = std::function<double(const QString& dbPath)>;

// dbPath may also be a server's postgresql:// address (--server): the cases marked onServer run a
// second time there, against a database payroll-demo filled with the same arguments.
struct BenchRegistrar {
    BenchRegistrar(const char* name, BenchCase fn, bool onServer = false);
};

// The place a window opens: the server of a postgresql:// address, else the file, put on disk first.
Location benchLocation(const QString& location);

// The database at a file path or a server address, open.
std::unique_ptr<Database> openBenchDatabase(const QString& location);

// Times body once, in seconds.
double timeIt(const std::function<void()>& body);

// The copy was written just before the run: put it on disk first, or the first commit would pay for
// writing out the whole copy. Returns path.
QString onDisk(const QString& path);

// The control under parent whose objectName is this name; a missing one ends the run with that name.
template <class T = QWidget>
T* control(QObject* parent, const char* objectName) {
    T* found = parent->findChild<T*>(QString::fromLatin1(objectName));
    if (!found) qFatal("no control named %s", objectName);
    return found;
}

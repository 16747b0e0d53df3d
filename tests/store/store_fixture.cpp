/*
 * Builds, damages and inspects payroll files for tests, and plays both ends of tests that need a
 * second process. The parent starts its own executable again with a mode argument; in that copy
 * handleChildMode acts on the mode and reports in lines on stdout. A child that holds something
 * waits on stdin, so closing that channel releases it, while a kill leaves its work half done. Raw
 * Qt connections use fixed names and must be gone before the name is removed, so such a helper
 * cannot be nested in itself.
 */
#include "store_fixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

#include "store/database.h"
#include "store/file/file_check.h"
#include "store/file/instance_lock.h"

#include <csignal>
#include <cstdlib>

#include <sys/resource.h>

namespace fixture {

qint64 salaryPageOffset(const QString& path) {
    qint64 root = 0;
    {
        // The inner scope destroys the query and the connection handle before removeDatabase,
        // which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("salary-page"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'salary'")) && q.next())
                root = q.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("salary-page"));
    // Page 1 holds the schema, so a table's root is 2 or more. A failed open or a missing table
    // leaves 0 and ends here too.
    if (root < 2) qFatal("no salary table in %s", qPrintable(path));
    // SQLite counts pages from 1, and this takes them as 4096 bytes: root 5 gives 4 * 4096 + 16 =
    // 16400. The 16 steps over the b-tree header of 8 or 12 bytes into the cell pointers.
    return (root - 1) * 4096 + 16;
}

void makeGoodFile(const QString& path, int salaryRows) {
    Database db(path);
    db.open();
    db.transaction([&] {
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工')"));
        for (int id = 1; id <= 10; ++id)
            db.exec(QStringLiteral("INSERT INTO worker VALUES (%1, ?, 1)").arg(id),
                    {QStringLiteral("工人%1").arg(id)});
        Statement insert = db.prepare(QStringLiteral("INSERT INTO salary VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < salaryRows; ++i) {
            // Ten rows share a day, one for each worker: i = 25 gives 2015-01-03 and worker 6. The
            // default 3000 rows cover 300 days.
            const QDate day = QDate(2015, 1, 1).addDays(i / 10);
            insert.run({day.toString(QStringLiteral("yyyyMMdd")).toInt(), i % 10 + 1, QStringLiteral("件"),
                        2.5, 4.0, 10.0, day.toString(Qt::ISODate)});
        }
        db.exec(QStringLiteral("INSERT INTO JK VALUES (1, 1, 50, '2015-01-03', '全勤')"));
    });
    db.close();
}

void runSql(const QString& path, const QStringList& statements) {
    const QString name = QStringLiteral("fixture-raw");
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(path);
        if (!raw.open()) qFatal("cannot open %s", qPrintable(path));
        QSqlQuery q(raw);
        for (const QString& s : statements)
            if (!q.exec(s)) qFatal("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
        // An unfinished statement could keep the connection, and with it a lock on the file, past
        // close().
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

QByteArray digest(const QString& path) {
    // Opening a FIFO would wait for a writer; a device may never end.
    if (!QFileInfo(path).isFile()) return QByteArray("not a plain file");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("unreadable");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

QStringList folderListing(const QString& folder) {
    QStringList out;
    // Hidden entries count, so a leftover dot file shows. Folders get -1 because their own size
    // depends on the file system; sorting by name lets two listings be compared directly.
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        out << QStringLiteral("%1 %2").arg(entry.fileName()).arg(entry.isDir() ? -1 : entry.size());
    return out;
}

bool runningAsRoot() {
    return geteuid() == 0;
}

bool startChild(QProcess& child, const QStringList& arguments, bool asOtherUser) {
    if (asOtherUser && runningAsRoot()) {
        // nobody:nogroup; the test folders are opened up to it by the tests that use this.
        child.setChildProcessModifier([] {
            // The group goes first: after setuid the process may no longer change it. This runs in
            // the forked child before exec, so _exit is used to skip the parent's exit handlers.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        });
    }
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.start();
    // True means only that the process runs. Whether it has its lock or has written is known from
    // the line it prints.
    return child.waitForStarted();
}

QString runChild(const QStringList& arguments, bool asOtherUser) {
    QProcess child;
    if (!startChild(child, arguments, asOtherUser)) return QStringLiteral("child did not start");
    // End of input lets a mode that waits for its parent go on and exit; otherwise the wait below
    // would use up its 60 seconds.
    child.closeWriteChannel();
    if (!child.waitForFinished(60000)) return QStringLiteral("child did not finish");
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

void leaveInterruptedSave(const QString& path) {
    QProcess child;
    if (!startChild(child, {QStringLiteral("--die-in-save"), path})) qFatal("child did not start");
    // The child says when its transaction has written pages into the file itself; then it is killed
    // as a power cut or the task manager would end it.
    while (!child.readAllStandardOutput().contains("written")) {
        if (!child.waitForReadyRead(60000)) qFatal("child never wrote");
    }
    // SIGKILL leaves no chance to roll back or close the database, so the journal stays. Waiting
    // afterwards makes sure the process and its file locks are gone before the caller opens the
    // file.
    child.kill();
    child.waitForFinished();
}

namespace {

void say(const char* text) {
    std::fputs(text, stdout);
    std::fputs("\n", stdout);
    // Stdout to a pipe is buffered in blocks: without the flush the parent would wait for a line
    // still held here, and a kill would lose it.
    std::fflush(stdout);
}

void waitForParent() {
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
}

int rawStep(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

}  // namespace

int handleChildMode(int argc, char** argv) {
    if (argc < 3) return -1;
    const QByteArray mode = argv[1];
    const QByteArray path = argv[2];
    if (mode == "--hold-lock") {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.constData(), &db) != SQLITE_OK || rawStep(db, "BEGIN EXCLUSIVE") != SQLITE_OK)
            return 2;
        say("locked");
        waitForParent();
        sqlite3_close(db);
        return 0;
    }
    if (mode == "--die-in-save") {
        sqlite3* db = nullptr;
        // A tiny page cache makes the engine write changed pages into the file before the commit.
        if (sqlite3_open(path.constData(), &db) != SQLITE_OK ||
            rawStep(db, "PRAGMA cache_size=2") != SQLITE_OK || rawStep(db, "BEGIN IMMEDIATE") != SQLITE_OK ||
            rawStep(db, "UPDATE salary SET salary_day = salary_day + 1000, unt = 'half-saved'") !=
                SQLITE_OK ||
            rawStep(db, "DELETE FROM worker") != SQLITE_OK)
            return 2;
        // No commit follows. The old pages are in the journal and changed ones already in the
        // file, which is the state the kill has to catch.
        say("written");
        waitForParent();
        return 3;  // never reached: the parent kills this process
    }
    if (mode == "--hold-instance") {
        // A running copy of the program: it holds the instance lock until it is killed.
        QCoreApplication app(argc, argv);
        InstanceLock lock(QString::fromLocal8Bit(path));
        say(lock.state() == InstanceLock::State::Held ? "holding" : "not holding");
        waitForParent();
        return 0;
    }
    if ((mode == "--open-limited" || mode == "--open-killed-past") && argc > 3) {
        // A disk that fills up after the given number of bytes: a write past it fails like ENOSPC. Or,
        // killed past: the process dies in that write, as at a power cut, whatever it was half-way through.
        QCoreApplication app(argc, argv);
        // By default SIGXFSZ kills the process, which is what the other mode wants; ignored, it
        // lets the write fail with an error instead.
        if (mode == "--open-limited") std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(std::atoll(argv[3])), rlim_t(std::atoll(argv[3]))};
        // The limit covers each file the process writes, a journal included, and is set before
        // Database exists so that its first write is already bound. With 8192, a write starting at
        // byte 8192 fails.
        setrlimit(RLIMIT_FSIZE, &limit);
        Database db(QString::fromLocal8Bit(path));
        try {
            db.open();
            say("opened");
        } catch (const DbError& e) {
            say(e.message().toUtf8().constData());
        }
        return 0;
    }
    if (mode == "--check") {
        QCoreApplication app(argc, argv);
        say(filecheck::problem(QString::fromLocal8Bit(path)).toUtf8().constData());
        return 0;
    }
    if (mode == "--open") {
        QCoreApplication app(argc, argv);
        Database db(QString::fromLocal8Bit(path));
        try {
            db.open();
            say(db.isWritable() ? "opened" : db.writeWarning().toUtf8().constData());
            // A fourth argument, whatever its text, also tries a read and a write. If the write is
            // refused, the output is "opened", the worker count, then the error's message.
            if (argc > 3) {
                say(QStringLiteral("workers %1")
                        .arg(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt())
                        .toUtf8()
                        .constData());
                db.transaction([&] { db.exec(QStringLiteral("INSERT INTO worker VALUES (99, 'x', 0)")); });
                say("wrote");
            }
        } catch (const DbError& e) {
            say(e.message().toUtf8().constData());
        }
        return 0;
    }
    return -1;
}

}  // namespace fixture

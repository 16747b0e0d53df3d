/*
 * Checks a SQLite-backed store from outside: which files its Database agrees to open, what it
 * tells the user when it refuses, and how queries, transactions and pausing behave. Tests that
 * need a file build it in a temporary folder of their own, so no database is shared between them.
 * The refusal tests take a digest of the file before the open and compare it afterwards, so a
 * refusal that changes the data fails too. Cases about locks and file permissions run the open or
 * the lock in a child process. For that reason main offers its arguments to
 * fixture::handleChildMode before it starts the tests.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "store/database.h"
#include "store/file/engine_errors.h"
#include "store/file/schema.h"
#include "store_fixture.h"
#include "support/temp_db.h"

using fixture::goodFileThen;
using fixture::Maker;

namespace {

// Gives an empty string when the open succeeds, so callers can check the refusal text without a
// try block of their own. Only DbError is caught; an exception of another type leaves this
// function and fails the test.
QString openError(Database& db) {
    try {
        db.open();
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

// Lets the unprivileged child of fixture::startChild into a temporary folder.
void openToOthers(const QString& folder) {
    // setPermissions replaces the whole set, so the owner's bits have to be repeated. Others may
    // enter the folder and read it but get no write bit, so they cannot create or delete files
    // there.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
}

QStringList columnsOf(Database& db, const QString& table) {
    QStringList out;
    Query q = db.query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (q.next()) out << q.text(0);
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table of rows,
// and the slot of the same name without the ending then runs once for each row. The class is
// declared in a .cpp file, so the moc output has to be included at the end of it.
class TestStore : public QObject {
    Q_OBJECT
private slots:
    void createsMissingFileWithTablesInBindingOrder() {
        TempDb t;
        QVERIFY(QFile::exists(t.path()));
        // Comparing whole lists checks names, order and number at once, so an extra column fails
        // as well as a swapped one.
        for (const TableLayout& table : schema::tables())
            QCOMPARE(columnsOf(t.db(), table.name), table.columns);
        // Inserting by position relies on the column order.
        t.db().exec(QStringLiteral("INSERT INTO salary VALUES (20110307, 1, ?, 2.5, 4, 10, '2011-03-07')"),
                    {QStringLiteral("件")});
        // Reads back by name what went in by position: the sixth value, 10, must arrive as
        // salary_day and the seventh as day. Two swapped columns would show up here as wrong
        // values.
        Query q = t.db().query(QStringLiteral("SELECT ord, unt, salary_day, day FROM salary"));
        QVERIFY(q.next());
        QCOMPARE(q.integer(0), 20110307);
        QCOMPARE(q.text(1), QStringLiteral("件"));
        QCOMPARE(q.number(2), 10.0);
        QCOMPARE(q.text(3), QStringLiteral("2011-03-07"));
    }

    void opensWithSafeSettings() {
        TempDb t;
        // In this mode SQLite keeps a rollback journal beside the file and deletes it at commit.
        // The tests of interrupted saves depend on that "-journal" file.
        QCOMPARE(t.db().scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        QCOMPARE(t.db().scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);  // FULL
        QCOMPARE(t.db().scalar(QStringLiteral("PRAGMA trusted_schema")).toInt(), 0);
        // Defensive mode refuses writes to the schema table.
        t.db().exec(QStringLiteral("PRAGMA writable_schema=ON"));
        // SQLite refuses this update on an ordinary connection too unless writable_schema is on.
        // Turning it on first makes sure that the refusal comes from defensive mode.
        QVERIFY_THROWS_EXCEPTION(
            DbError, t.db().exec(QStringLiteral("UPDATE sqlite_schema SET sql='' WHERE name='worker'")));
    }

    // Each row pairs a function that creates something wrong at the given path with a piece of the
    // message the user must see.
    void refusesWrongFileSayingWhyAndLeavesItUntouched_data() {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<QString>("expected");   // part of the error text
        QTest::addColumn<bool>("engineDetail");  // the engine's words follow as a detail line

        // SQLite itself accepts an empty file as a new, empty database, so the engine would not
        // complain here. The row therefore expects no detail line.
        QTest::newRow("zero bytes") << Maker([](const QString& p) { fixture::writeBytes(p, {}); })
                                    << QStringLiteral("0 字节") << false;
        QTest::newRow("random bytes") << Maker([](const QString& p) {
            QByteArray bytes(8192, Qt::Uninitialized);
            // The fixed seed produces the same bytes on every run, so a failure can be repeated.
            // bounded(256) gives 0 to 255, and the loop overwrites the whole uninitialised array.
            QRandomGenerator gen(11);
            for (char& c : bytes) c = char(gen.bounded(256));
            fixture::writeBytes(p, bytes);
        }) << QStringLiteral("文件开头没有数据库的标志")
                                      << true;
        QTest::newRow("text file") << Maker([](const QString& p) {
            fixture::writeBytes(p, QByteArray("工资表\nthis is a text file, not SQLite\n"));
        }) << QStringLiteral("文件开头没有数据库的标志")
                                   << true;
        // The first half still holds the file header, so this row must get past the check for the
        // database mark and be refused as incomplete.
        QTest::newRow("cut at half") << Maker([](const QString& p) {
            fixture::makeGoodFile(p);
            QFile f(p);
            // Inside a lambda QVERIFY returns from the lambda only. The failure is recorded, but
            // the calling test carries on with whatever is at the path.
            QVERIFY(f.resize(f.size() / 2));
        }) << QStringLiteral("文件不完整")
                                     << true;
        QTest::newRow("directory named db.mdb") << Maker([](const QString& p) { QVERIFY(QDir().mkdir(p)); })
                                                << QStringLiteral("是一个文件夹") << false;
        // This is a sound SQLite file, so only a look at its tables can tell that it belongs to
        // something else.
        QTest::newRow("another schema") << Maker([](const QString& p) {
            fixture::runSql(p, {QStringLiteral("CREATE TABLE notes (a, b)")});
        }) << QStringLiteral("不会建立的表 notes")
                                        << true;
        QTest::newRow("table missing")
            << goodFileThen({QStringLiteral("DROP TABLE JK")}) << QStringLiteral("缺少表 JK") << true;
        QTest::newRow("column missing") << goodFileThen({QStringLiteral("ALTER TABLE JK DROP COLUMN expn")})
                                        << QStringLiteral("表 JK 缺少列 expn") << true;
        // Here workername stands first where xh belongs. A check that only looked for missing
        // names could miss this, and inserts by position would then put values under the wrong
        // columns.
        QTest::newRow("columns out of order")
            << goodFileThen(
                   {QStringLiteral("DROP TABLE temp_ffb"),
                    QStringLiteral("CREATE TABLE temp_ffb (workername TEXT, xh INT, classname TEXT, worknum "
                                   "TEXT, bsc TEXT, jl TEXT, kf TEXT, \"real\" TEXT)")})
            << QStringLiteral("temp_ffb 的第 1 列应为 xh") << true;
        // Tables and columns are all in place in this file, yet the first salary row saved would
        // delete every worker. The check therefore has to cover triggers as well as tables.
        QTest::newRow("trigger that wipes the roster")
            << goodFileThen({QStringLiteral(
                   "CREATE TRIGGER wipe AFTER INSERT ON salary BEGIN DELETE FROM worker; END")})
            << QStringLiteral("触发器 wipe") << true;
        // SQLite lists the columns of a view just as it does those of a table, so comparing column
        // names is not enough; the kind of object has to be checked too.
        QTest::newRow("view in place of a table")
            << goodFileThen(
                   {QStringLiteral("DROP TABLE worker_class"),
                    QStringLiteral("CREATE VIEW worker_class AS SELECT 1 AS class_id, 'x' AS class_name")})
            << QStringLiteral("worker_class 是一个视图") << true;
    }
    void refusesWrongFileSayingWhyAndLeavesItUntouched() {
        QFETCH(Maker, make);
        QFETCH(QString, expected);
        QFETCH(bool, engineDetail);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        make(path);
        // Both records must be taken after make has run and before Database sees the path, or a
        // change made by the open would go unnoticed.
        const QByteArray before = fixture::digest(path);
        const QStringList listing = fixture::folderListing(dir.path());
        Database db(path);
        const QString message = openError(db);
        QVERIFY2(message.startsWith(QStringLiteral("数据库文件 db.mdb 无法使用：")), qPrintable(message));
        QVERIFY2(message.contains(expected), qPrintable(message));
        // Beyond the reason, the user must be told what to do: either restore a backup or move the
        // file away.
        QVERIFY2(message.contains(QStringLiteral("恢复")) || message.contains(QStringLiteral("移走")),
                 qPrintable(message));
        // Compares in both directions: a row that expects no engine detail fails if such a line
        // appears, and the detail must be the last line.
        QCOMPARE(message.split(QLatin1Char('\n')).last().startsWith(QStringLiteral("详细信息：")),
                 engineDetail);
        QVERIFY(!db.isOpen());
        QCOMPARE(fixture::digest(path), before);
        // The listing catches a journal or another new file left in the folder, which the digest
        // of the database alone cannot show.
        QCOMPARE(fixture::folderListing(dir.path()), listing);
        // A command after a refused open fails with the store's own sentence, not with a reopen.
        QVERIFY_THROWS_EXCEPTION(DbError, db.scalar(QStringLiteral("SELECT 1")));
    }

    void refusesLockedFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        QProcess holder;
        QVERIFY(fixture::startChild(holder, {QStringLiteral("--hold-lock"), path}));
        // The child's first output is the sign that it holds the lock. Opening before that could
        // succeed and make the test fail at random.
        QVERIFY(holder.waitForReadyRead(30000));
        const QByteArray before = fixture::digest(path);
        Database db(path);
        const QString message = openError(db);
        QVERIFY2(message.contains(QStringLiteral("正被另一个程序使用")), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("详细信息：database is locked")), qPrintable(message));
        QCOMPARE(fixture::digest(path), before);
        // Closing the child's standard input tells it to finish. The wait must come before the
        // next open, because the lock is only sure to be gone once the process has ended.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished());
        // The same object is used again on purpose: a refused open must leave it able to open once
        // the other program is done.
        db.open();
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 10);
    }

    void refusesUnreadableFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        openToOthers(dir.path());
        // Leaves no read permission for anyone. Permission bits do not stop root, so the open is
        // tried in a child process and not in this one.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        const QByteArray before = fixture::digest(path);
        const QString message = fixture::runChild({QStringLiteral("--open"), path}, true);
        QVERIFY2(message.startsWith(QStringLiteral("数据库文件 db.mdb 无法使用：没有权限读取")),
                 qPrintable(message));
        QCOMPARE(fixture::digest(path), before);
    }

    void opensAfterASaveCutShortByAKill() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        const QByteArray saved = fixture::digest(path);
        fixture::leaveInterruptedSave(path);
        // The killed save had already written into the file itself; only its journal can undo that.
        QVERIFY(fixture::digest(path) != saved);
        QVERIFY(QFile::exists(path + QStringLiteral("-journal")));

        Database db(path);
        // Opening is all the caller does to recover; the journal is played back without any extra
        // step.
        db.open();
        QVERIFY(db.isWritable());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 10);
        // The text 'half-saved' marks rows written by the killed save, so a single one left over
        // means the rollback was incomplete.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM salary WHERE unt = 'half-saved'")).toInt(),
                 0);
        // The good file adds up to 3000 * 10.0 = 30000, so lost or changed salary rows would alter
        // the sum.
        QCOMPARE(db.scalar(QStringLiteral("SELECT sum(salary_day) FROM salary")).toDouble(), 3000 * 10.0);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
        db.close();
        // A rollback puts the old pages back, so the file must match its earlier state byte for
        // byte, not just hold the same rows.
        QCOMPARE(fixture::digest(path), saved);
    }

    void keepsTheJournalWhenItCannotBeRolledBack() {
        // The folder cannot be written by the user running the program: the journal stays where it is,
        // and the message says why the file cannot be used yet.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        fixture::leaveInterruptedSave(path);
        const QByteArray file = fixture::digest(path);
        const QByteArray journal = fixture::digest(path + QStringLiteral("-journal"));
        for (const QString& each : {path, path + QStringLiteral("-journal")})
            QFile::setPermissions(each, QFileDevice::ReadOwner | QFileDevice::ReadOther);
        // Deleting a file needs write permission on its folder, not on the file. Without it the
        // journal cannot be removed, so the rollback cannot be completed.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString message = fixture::runChild({QStringLiteral("--open"), path}, true);
        // Write permission has to return before the checks: a failed QVERIFY leaves the function
        // at once, and QTemporaryDir could then not delete its contents.
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(message.contains(QStringLiteral("上一次保存没有完成")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("请不要删除日志文件")), qPrintable(message));
        // Database and journal must both be unchanged, because together they still allow the
        // rollback once the permissions are right.
        QCOMPARE(fixture::digest(path), file);
        QCOMPARE(fixture::digest(path + QStringLiteral("-journal")), journal);
    }

    void fileThatCannotBeWrittenOpensForReadingWithAWarning() {
        // The file belongs to another user and the folder cannot be written: the program shows the data,
        // says so at once, and a write fails with advice instead of the engine's bare words.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        openToOthers(dir.path());
        QFile::setPermissions(path,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        // Only root can hand the child to another user, for whom the missing write bit for others
        // is enough. Otherwise the child runs as the file's owner, so the owner's write bit has to
        // go too.
        if (!fixture::runningAsRoot())
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther);
        const QByteArray before = fixture::digest(path);
        const QStringList lines =
            fixture::runChild({QStringLiteral("--open"), path, QStringLiteral("write")}, true)
                .split(QLatin1Char('\n'));
        // Guards the access to lines[0] and lines.last() below. The output runs in order: the
        // warning from the open, the worker count, then the error from the attempted write.
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join('\n')));
        QVERIFY2(lines[0].contains(QStringLiteral("不能写入：现在只能查看和打印")), qPrintable(lines[0]));
        QVERIFY2(lines.contains(QStringLiteral("workers 10")), qPrintable(lines.join('\n')));
        QVERIFY2(lines.join('\n').contains(QStringLiteral("数据文件或它所在的文件夹不能写入。")),
                 qPrintable(lines.join('\n')));
        QVERIFY2(lines.last().startsWith(QStringLiteral("详细信息：attempt to write a readonly database")),
                 qPrintable(lines.join('\n')));
        QCOMPARE(fixture::digest(path), before);
    }

    // The rows marked "text only" pass code 0, which is SQLITE_OK, so the advice has to be found
    // from the wording alone.
    void engineErrorsComeWithAdvice_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("advice");  // part of the first line; empty: the message stays as it is
        const QString locked = QStringLiteral("请关闭那个程序后再试");
        const QString full = QStringLiteral("腾出磁盘空间");
        const QString readOnly = QStringLiteral("放到可以写入的文件夹");
        const QString io = QStringLiteral("请检查磁盘后再试");
        const QString corrupt = QStringLiteral("从最近的备份恢复");
        QTest::newRow("locked") << SQLITE_BUSY << QStringLiteral("database is locked") << locked;
        // An extended code keeps its primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517,
        // and 517 & 0xff is 5, SQLITE_BUSY. Comparing the full number with SQLITE_BUSY would miss
        // it. SQLITE_IOERR_WRITE below works the same way.
        QTest::newRow("locked, extended code")
            << SQLITE_BUSY_SNAPSHOT << QStringLiteral("database is locked") << locked;
        // Qt appends words of its own to the engine's text, so the match must accept the phrase as
        // part of a longer message.
        QTest::newRow("locked, text only")
            << 0 << QStringLiteral("database is locked Unable to fetch row") << locked;
        QTest::newRow("disk full") << SQLITE_FULL << QStringLiteral("database or disk is full") << full;
        QTest::newRow("disk full, text only") << 0 << QStringLiteral("database or disk is full") << full;
        QTest::newRow("read-only") << SQLITE_READONLY
                                   << QStringLiteral("attempt to write a readonly database") << readOnly;
        QTest::newRow("read-only, text only")
            << 0 << QStringLiteral("attempt to write a readonly database") << readOnly;
        QTest::newRow("I/O error") << SQLITE_IOERR_WRITE << QStringLiteral("disk I/O error") << io;
        QTest::newRow("I/O error, text only") << 0 << QStringLiteral("disk I/O error") << io;
        QTest::newRow("malformed") << SQLITE_CORRUPT << QStringLiteral("database disk image is malformed")
                                   << corrupt;
        QTest::newRow("malformed, text only")
            << 0 << QStringLiteral("database disk image is malformed") << corrupt;
        // A rejected statement is nothing the user can cure, so no advice is expected and the text
        // must come back unchanged.
        QTest::newRow("a statement the engine rejects")
            << SQLITE_ERROR << QStringLiteral("no such table: x") << QString();
    }
    void engineErrorsComeWithAdvice() {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, advice);
        const QString text = explainEngineError(code, message);
        if (advice.isEmpty()) {
            QCOMPARE(text, message);
            return;
        }
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Exactly two lines: the advice for the user first, then the engine's words in full after
        // the detail label.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains(advice), qPrintable(text));
        QCOMPARE(lines[1], QStringLiteral("详细信息：") + message);
    }

    // The expected value is the smallest id from 1 upwards that is not in use. With 1, 2, 4 that
    // is 3; with 1, 2, 3 it is one past the end, 4; with no rows it is 1.
    void firstGapId_data() {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("expected");
        QTest::newRow("gap in the middle") << QList<int>{1, 2, 4} << 3;
        QTest::newRow("gap at the start") << QList<int>{2, 3} << 1;
        QTest::newRow("no rows") << QList<int>{} << 1;
        QTest::newRow("no gap") << QList<int>{1, 2, 3} << 4;
        // Same ids as in the first row but stored as 4, 1, 2, so a search that walks the rows in
        // stored order without sorting would go wrong.
        QTest::newRow("inserted out of order") << QList<int>{4, 1, 2} << 3;
    }
    void firstGapId() {
        QFETCH(QList<int>, ids);
        QFETCH(int, expected);
        TempDb t;
        for (int id : ids)
            t.db().exec(QStringLiteral("INSERT INTO worker VALUES (%1, ?, 0)").arg(id),
                        {QStringLiteral("某")});
        QCOMPARE(t.db().firstGapId(QStringLiteral("worker"), QStringLiteral("id")), expected);
    }

    void quotesRoundTripAsBoundValues() {
        TempDb t;
        // Pasted into the statement text, the single quote would end the literal and the rest
        // could run as SQL. As a bound value it has to be plain data, both in the INSERT and in
        // the WHERE below.
        const QString name = QStringLiteral("O'Brien \"老王\" '); DROP TABLE worker; --");
        t.db().exec(QStringLiteral("INSERT INTO worker VALUES (1, ?, 0)"), {name});
        QCOMPARE(t.db()
                     .scalar(QStringLiteral("SELECT name_worker FROM worker WHERE name_worker = ?"), {name})
                     .toString(),
                 name);
    }

    void failingStatementCarriesEngineMessage() {
        TempDb t;
        QString message;
        try {
            t.db().exec(QStringLiteral("SELECT * FROM no_such_table"));
        } catch (const DbError& e) {
            // If nothing is thrown the message stays empty, and the check below fails as it
            // should.
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("no such table: no_such_table")), qPrintable(message));
    }

    void transactionIsAllOrNothing() {
        TempDb t;
        t.db().exec(QStringLiteral("INSERT INTO worker VALUES (1, 'a', 0)"));
        // The row with id 2 goes in without trouble; then the second id 1 throws. The exception
        // has to pass out through transaction, which must take row 2 back, so the count stays at 1
        // and not 2.
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().transaction([&] {
            t.db().exec(QStringLiteral("INSERT INTO worker VALUES (2, 'b', 0)"));
            t.db().exec(QStringLiteral("INSERT INTO worker VALUES (1, 'duplicate id', 0)"));
        }));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 1);
        // The connection is usable afterwards and a later transaction commits.
        t.db().transaction([&] { t.db().exec(QStringLiteral("INSERT INTO worker VALUES (2, 'b', 0)")); });
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 2);
    }

    void closedOrPausedConnectionNeverReopensByItself() {
        TempDb t;
        t.db().exec(QStringLiteral("INSERT INTO worker VALUES (1, 'a', 0)"));
        t.db().close();
        // The row exists in the file, so a silent reopen would answer 1 here instead of throwing.
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().scalar(QStringLiteral("SELECT count(*) FROM worker")));
        QVERIFY(!t.db().isOpen());
        t.db().open();

        t.db().pause();
        QString message;
        try {
            t.db().exec(QStringLiteral("INSERT INTO worker VALUES (2, 'b', 0)"));
        } catch (const DbError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("正在备份、恢复或压缩")), qPrintable(message));
        // Preparing a statement must be refused during a pause just like running one, or a caller
        // could get round it that way.
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().prepare(QStringLiteral("SELECT 1")));
        QVERIFY(!t.db().isOpen());
        t.db().resume();
        QVERIFY(t.db().isOpen());
        // Still 1: the insert tried during the pause was dropped, not kept back and run on resume.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 1);
    }

    void rowsComeBackInInsertionOrder() {
        // A first-gap id must not move a new worker ahead of older ones in the lists, which show the
        // workers in the order of their rows.
        TempDb t;
        // These ids are out of order on purpose: sorted by id they would come back as 2, 5, 9,
        // which the check can tell from 5, 2, 9.
        for (int id : {5, 2, 9})
            t.db().exec(QStringLiteral("INSERT INTO worker VALUES (%1, 'w', 0)").arg(id));
        QList<int> seen;
        // This holds only while id is not declared INTEGER PRIMARY KEY. SQLite would then make id
        // the rowid itself, and the rows would come back sorted by id.
        Query q = t.db().query(QStringLiteral("SELECT * FROM worker ORDER BY rowid"));
        while (q.next()) seen << q.integer(QStringLiteral("id"));
        QCOMPARE(seen, (QList<int>{5, 2, 9}));
    }
};

int main(int argc, char** argv) {
    // Must come before the application object and the test run: a process started as a child does
    // its one job and leaves with that code. A negative code means an ordinary test run.
    if (int code = fixture::handleChildMode(argc, argv); code >= 0) return code;
    QCoreApplication app(argc, argv);
    TestStore test;
    // qExec returns the number of failed tests, so the process ends with 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}
#include "test_store.moc"

#include <QtTest>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "maint/maint_fixture.h"
#include "maint/maintenance.h"
#include "settle/settlement.h"
#include "support/engine_faults.h"
#include "support/temp_db.h"

using namespace maintfixture;

namespace {

// How a file operation is made to fail, each the way a user's machine fails it.
enum class Fault {
    UnwritableFolder,  // a path through a plain file, or a folder in the way of the temporary file
    FullDisk,          // the files of this process cannot grow past half of db.mdb
    EngineDiskFull,    // the engine's writes to the new file meet a full disk
    FlushFails,        // the new file is written whole, and flushing it to disk fails
    TargetIsAFolder,   // the last step, the rename onto the target, is refused
};

struct Armed {
    std::unique_ptr<FileSizeLimit> limit;
    std::unique_ptr<EngineFaults> engine;
};

// Arms the fault that needs no special path for the new file whose name contains newFile; it lasts
// while the returned value lives.
Armed arm(Fault fault, const QString& newFile, qint64 dbSize) {
    Armed armed;
    switch (fault) {
        case Fault::FullDisk:
            armed.limit = std::make_unique<FileSizeLimit>(rlim_t(dbSize / 2));
            break;
        case Fault::EngineDiskFull:
            armed.engine = std::make_unique<EngineFaults>();
            armed.engine->failWrites(newFile, SQLITE_FULL);
            break;
        case Fault::FlushFails:
            armed.engine = std::make_unique<EngineFaults>();
            armed.engine->failSyncs(newFile, SQLITE_IOERR_FSYNC);
            break;
        case Fault::UnwritableFolder:
        case Fault::TargetIsAFolder:
            break;
    }
    return armed;
}

// A file with the given statements, written outside the program's store.
void makeFile(const QString& path, const QStringList& statements) {
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        for (const QString& s : statements) QVERIFY2(q.exec(s), qPrintable(s));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// Leaves db.mdb as a crash in the middle of a large write leaves it: changed pages in the file and the
// journal to undo them beside it. A child process writes and dies without committing.
void crashMidWrite(const QString& db) {
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(db).constData(), &h);
        sqlite3_exec(h, "PRAGMA cache_size=2; BEGIN; UPDATE salary SET worknum = worknum + 100", nullptr,
                     nullptr, nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace

Q_DECLARE_METATYPE(Fault)

class TestMaintenance : public QObject {
    Q_OBJECT
private slots:
    void backupName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "/b/payroll"
                                      << "/b/payroll.gzbk";
        QTest::newRow("already .gzbk") << "/b/payroll.gzbk"
                                       << "/b/payroll.gzbk";
        QTest::newRow("letter case counts") << "/b/payroll.GZBK"
                                            << "/b/payroll.GZBK.gzbk";
        QTest::newRow("other extension") << "/b/payroll.bak"
                                         << "/b/payroll.bak.gzbk";
        QTest::newRow("only the end counts") << "/b/x.gzbk.old"
                                             << "/b/x.gzbk.old.gzbk";
        QTest::newRow("folder name is no file name") << "/b.gzbk/payroll"
                                                     << "/b.gzbk/payroll.gzbk";
        QTest::newRow("Chinese name") << "/b/三月工资"
                                      << "/b/三月工资.gzbk";
    }
    void backupName() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(Maintenance::backupFileName(chosen), written);
    }

    void backupIsTheFileByteForByteAndReplacesAnOlderOne() {
        Folder f;
        Maintenance m(*f.file);
        const QString target = f.path(QStringLiteral("月底.gzbk"));
        writeFile(target, "an older backup");
        QSignalSpy replaced(f.file.get(), &PayrollFile::fileReplaced);
        const QByteArray before = f.bytes();

        m.backup(target);

        QCOMPARE(bytesOf(target), before);
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.strays({QStringLiteral("月底.gzbk")}), QStringList());
        // db.mdb is as it was: the pages have nothing to reload.
        QCOMPARE(replaced.count(), 0);
        QCOMPARE(f.workers().size(), 3);
        // A backup is a payroll file in its own right.
        PayrollFile copy(target);
        copy.open();
        QCOMPARE(copy.db().scalar(QStringLiteral("SELECT name_worker FROM worker WHERE id = 2")).toString(),
                 QStringLiteral("李四"));
    }

    void failedBackupLeavesEverythingAsItWas_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("folder cannot be written") << Fault::UnwritableFolder;
        QTest::newRow("disk full") << Fault::FullDisk;
        QTest::newRow("a folder holds the name") << Fault::TargetIsAFolder;
    }
    void failedBackupLeavesEverythingAsItWas() {
        QFETCH(Fault, fault);
        Folder f;
        Maintenance m(*f.file);
        const QByteArray before = f.bytes();
        QString target = f.path(QStringLiteral("old.gzbk"));
        writeFile(target, "an older backup");
        if (fault == Fault::UnwritableFolder) {
            // A path through a plain file: no folder, whoever runs the test.
            writeFile(f.path(QStringLiteral("plain")), "x");
            target = f.path(QStringLiteral("plain/new.gzbk"));
        }
        if (fault == Fault::TargetIsAFolder) {
            // The copy is complete when the rename onto this name is refused.
            QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("plain/new.gzbk/inside")));
            target = f.path(QStringLiteral("plain/new.gzbk"));
        }
        QString message;
        {
            auto armed = arm(fault, QStringLiteral(".tmp-"), before.size());
            try {
                m.backup(target);
            } catch (const DbError& e) {
                message = e.message();
            }
        }
        QVERIFY2(message.startsWith(QStringLiteral("备份没有完成")), qPrintable(message));
        if (fault == Fault::FullDisk)
            QVERIFY2(message.contains(QStringLiteral("文件大小超过")), qPrintable(message));
        if (fault == Fault::UnwritableFolder)
            QVERIFY2(message.contains(QStringLiteral("不是文件夹")), qPrintable(message));
        if (fault == Fault::TargetIsAFolder) {
            QVERIFY(QFileInfo::exists(target + QStringLiteral("/inside")));
            QCOMPARE(QDir(f.path(QStringLiteral("plain"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{QStringLiteral("new.gzbk")});
        }
        QCOMPARE(bytesOf(f.path(QStringLiteral("old.gzbk"))), QByteArray("an older backup"));
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.workers().size(), 3);
        QCOMPARE(f.strays({QStringLiteral("old.gzbk"), QStringLiteral("plain")}), QStringList());
    }

    void backupRefusesTheDatabaseItself() {
        Folder f(QStringList{QStringLiteral("甲")}, 10);
        Maintenance m(*f.file);
        const QByteArray before = f.bytes();
        QVERIFY_THROWS_EXCEPTION(DbError, m.backup(f.dir.path() + QStringLiteral("/./db.mdb")));
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.workers(), QStringList{QStringLiteral("甲")});
    }

    void compactionShrinksTheFileAndKeepsTheData() {
        Folder f;
        f.file->db().exec(QStringLiteral("DELETE FROM salary WHERE day < '2021-06-01'"));
        const int rows = f.salaryRows();
        const qint64 before = QFileInfo(f.db()).size();
        // A db_temp.mdb left by an interrupted compaction is ours to remove.
        writeFile(f.path(QStringLiteral("db_temp.mdb")), "left over");
        Maintenance m(*f.file);
        QSignalSpy replaced(f.file.get(), &PayrollFile::fileReplaced);

        m.compact();
        QVERIFY(QFileInfo(f.db()).size() < before);
        QCOMPARE(f.salaryRows(), rows);
        QCOMPARE(f.workers(),
                 (QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}));
        QCOMPARE(f.strays(), QStringList());
        QCOMPARE(f.file->db().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));

        // The second run finds no db_temp.mdb in its way.
        const qint64 once = QFileInfo(f.db()).size();
        m.compact();
        QCOMPARE(QFileInfo(f.db()).size(), once);
        QCOMPARE(f.salaryRows(), rows);
        QCOMPARE(f.strays(), QStringList());
        QCOMPARE(replaced.count(), 2);
        f.file->db().exec(QStringLiteral("INSERT INTO worker VALUES (9, '赵六', 0)"));
        QCOMPARE(f.workers().size(), 4);
    }

    void failedCompactionLeavesTheFileAsItWas_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("says");  // part of the reason the user reads, in the program's words
        QTest::newRow("db_temp.mdb cannot be removed") << Fault::UnwritableFolder << "db_temp.mdb";
        QTest::newRow("file size limit") << Fault::FullDisk << "";
        QTest::newRow("disk full") << Fault::EngineDiskFull << "磁盘已满，数据无法写入";
        QTest::newRow("flush of the written file fails") << Fault::FlushFails << "读写磁盘时出错";
    }
    void failedCompactionLeavesTheFileAsItWas() {
        QFETCH(Fault, fault);
        QFETCH(QString, says);
        Folder f;
        f.file->db().exec(QStringLiteral("DELETE FROM salary WHERE day < '2021-01-01'"));
        Maintenance m(*f.file);
        const QByteArray before = f.bytes();
        // A folder of that name is in the way, and the compaction must not go on without removing it.
        if (fault == Fault::UnwritableFolder)
            QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("db_temp.mdb")));
        QString message;
        {
            auto armed = arm(fault, QStringLiteral("db_temp.mdb"), before.size());
            try {
                m.compact();
            } catch (const DbError& e) {
                message = e.message();
            }
        }
        QVERIFY2(message.startsWith(QStringLiteral("压缩没有完成")), qPrintable(message));
        // The engine's own words stand only on the detail line, after the program's sentence.
        const QStringList lines = message.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 2 && lines[1].contains(says), qPrintable(message));
        for (const QString& line : lines.mid(1, lines.size() - 2))
            QVERIFY2(
                !line.contains(QStringLiteral("disk is full")) && !line.contains(QStringLiteral("I/O error")),
                qPrintable(message));
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.workers().size(), 3);
        QCOMPARE(f.strays(), QStringList());
        if (fault != Fault::UnwritableFolder) QVERIFY(!QFileInfo::exists(m.compactTempPath()));
        // Nothing is left in the way of the next run.
        if (fault == Fault::UnwritableFolder)
            QVERIFY(QDir(f.dir.path()).rmdir(QStringLiteral("db_temp.mdb")));
        m.compact();
        QCOMPARE(f.workers().size(), 3);
    }

    void eventsFlowWhileTheEngineWorks() {
        Folder f;
        Maintenance m(*f.file);
        // The engine's step waits for a timer of this thread: it can only finish if events are handled
        // meanwhile, as the window's painting is.
        std::atomic<bool> ticked{false};
        QTimer::singleShot(0, [&] { ticked = true; });
        std::atomic<bool> sawTick{false};
        EngineFaults engine;
        engine.onSync(QStringLiteral("db_temp.mdb"), [&] {
            QDeadlineTimer deadline(10000);
            while (!ticked && !deadline.hasExpired()) QThread::msleep(5);
            sawTick = bool(ticked);
        });
        m.compact();
        QVERIFY(sawTick);
    }

    // A second copy of the program opened the file read-only: replacing db.mdb would pull it from under
    // the copy that writes. Its backup is read under the engine's read lock and is the file as it is.
    void aReadOnlyCopyNeverReplacesTheFile() {
        Folder f;
        const QString source = f.path(QStringLiteral("b.gzbk"));
        Maintenance(*f.file).backup(source);
        f.file->db().exec(QStringLiteral("DELETE FROM worker WHERE id > 1"));
        const QByteArray before = f.bytes();

        PayrollFile second(f.db());
        second.db().setReadOnlyBecauseOpenElsewhere();
        second.open();
        Maintenance m(second);
        for (const auto& step : std::initializer_list<std::function<void()>>{
                 [&] { m.restore(source, [] { return true; }); }, [&] { m.compact(); }}) {
            const QString refused = refusal(step);
            QVERIFY2(refused.contains(QStringLiteral("另一个窗口")), qPrintable(refused));
        }
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.strays({QStringLiteral("b.gzbk"), QStringLiteral("db.mdb.lock")}), QStringList());

        m.backup(f.path(QStringLiteral("c.gzbk")));
        QCOMPARE(bytesOf(f.path(QStringLiteral("c.gzbk"))), before);
        // The copy that writes goes on saving into the same file.
        f.file->db().exec(QStringLiteral("UPDATE worker SET name_worker = '改过' WHERE id = 1"));
        QCOMPARE(f.workers(), QStringList{QStringLiteral("改过")});
    }

    // A file in write-ahead-log mode, copied while a program had it open: its newest worker is only in
    // the log beside it. The restore brings him back, writes nothing beside the chosen file, and leaves
    // nothing of its own.
    void restoreReadsAFileWithItsLog() {
        Folder f;
        const QString live = f.path(QStringLiteral("live.mdb"));
        Maintenance m(*f.file);
        m.backup(live);
        const QString source = f.path(QStringLiteral("b.gzbk"));
        sqlite3* writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(live).constData(), &writer), SQLITE_OK);
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                                "INSERT INTO worker VALUES (4, '赵六', 0)"})
            QCOMPARE(sqlite3_exec(writer, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        QVERIFY(QFile::copy(live, source));
        QVERIFY(QFile::copy(live + QStringLiteral("-wal"), source + QStringLiteral("-wal")));
        sqlite3_close(writer);
        const QByteArray chosen = bytesOf(source), log = bytesOf(source + QStringLiteral("-wal"));

        QVERIFY(m.restore(source));
        QCOMPARE(f.workers().last(), QStringLiteral("赵六"));
        QCOMPARE(f.bytes().at(18), char(1));  // db.mdb keeps its rollback journal
        QCOMPARE(bytesOf(source), chosen);
        QCOMPARE(bytesOf(source + QStringLiteral("-wal")), log);
        QCOMPARE(f.strays({QStringLiteral("live.mdb"), QStringLiteral("b.gzbk"), QStringLiteral("b.gzbk-wal"),
                           QFileInfo(m.keptCopyPath()).fileName()}),
                 QStringList());
    }

    void restoreReplacesTheFileAndKeepsTheOneItReplaced() {
        Folder f;
        Maintenance m(*f.file);
        const QString source = f.path(QStringLiteral("march.gzbk"));
        m.backup(source);
        f.file->db().exec(QStringLiteral("UPDATE worker SET name_worker = '改过' WHERE id = 1"));
        f.file->db().exec(QStringLiteral("DELETE FROM salary WHERE id = 3"));
        const QByteArray changed = f.bytes();
        QSignalSpy replaced(f.file.get(), &PayrollFile::fileReplaced);
        QStringList seenBefore;
        QStringList strayWhileAsked{QStringLiteral("not asked")};

        QVERIFY(m.restore(source, [&] {
            seenBefore = f.workers();  // the store is still open on the current file here
            strayWhileAsked = f.strays({QStringLiteral("march.gzbk")});  // no copy waits for the answer
            return true;
        }));
        QCOMPARE(seenBefore.first(), QStringLiteral("改过"));
        QCOMPARE(strayWhileAsked, QStringList());
        QCOMPARE(f.workers().first(), QStringLiteral("张三"));
        QCOMPARE(f.salaryRows(), 1800);
        QCOMPARE(replaced.count(), 1);
        // The restore is the last entry of the restored file's log, naming the backup.
        QCOMPARE(f.file->db()
                     .scalar(QStringLiteral("SELECT kind || '|' || new_value FROM change_log ORDER BY rowid DESC"))
                     .toString(),
                 QStringLiteral("恢复|") + QDir::toNativeSeparators(source));
        QCOMPARE(bytesOf(m.keptCopyPath()), changed);
        QCOMPARE(f.strays({QStringLiteral("march.gzbk"), QFileInfo(m.keptCopyPath()).fileName()}),
                 QStringList());

        // A restore made by mistake is undone by restoring the kept copy, which then keeps the other
        // under a name of its own: no restore overwrites what an earlier one kept.
        const QString firstKept = m.keptCopyPath();
        const QByteArray restored = f.bytes();
        QVERIFY(m.restore(firstKept));
        QCOMPARE(f.workers().first(), QStringLiteral("改过"));
        QVERIFY(m.keptCopyPath() != firstKept);
        QCOMPARE(bytesOf(m.keptCopyPath()), restored);
        QCOMPARE(bytesOf(firstKept), changed);
        QVERIFY(QFileInfo(m.keptCopyPath()).fileName().startsWith(QStringLiteral("db-before-restore-")));
    }

    // A backup whose wage index disagrees with its table passes the page check; the settlement sums
    // through that index, so the index is made again from the table before the file takes db.mdb's place.
    void restoredFileHasItsIndexesRebuilt() {
        Folder f;
        Maintenance m(*f.file);
        const QString source = f.path(QStringLiteral("b.gzbk"));
        f.file->db().exec(QStringLiteral("UPDATE salary SET salary_day = 90012 WHERE rowid = 1"));
        m.backup(source);
        makeIndexStale(source, QStringLiteral("salary_by_worker_day"),
                       QStringLiteral("UPDATE salary SET salary_day = salary_day - 90000 WHERE rowid = 1"));
        // Worker 1 earned 12 a day; one day of 90012 was mended to 12 in the table, and its index kept
        // the old amount.
        auto netPay = [](Database& db) {
            const settle::Settlement s =
                settle::loadSettlement(db, WorkerNode{}, QDate(2020, 1, 1), QDate(2021, 12, 31));
            return s.rows.isEmpty() ? 0.0 : s.rows.first().netPay;
        };
        const double rows = 600 * 12.0;
        {
            PayrollFile stale(source);
            stale.open();
            QCOMPARE(netPay(stale.db()), rows + 90000);  // what the settlement showed of it
        }

        QVERIFY(m.restore(source));
        QCOMPARE(netPay(f.file->db()), rows);
        QCOMPARE(f.file->db()
                     .scalar(QStringLiteral("SELECT sum(salary_day) FROM salary NOT INDEXED WHERE id = 1"))
                     .toDouble(),
                 rows);
    }

    void refusedRestoreFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << "text"
                                        << "";
        QTest::newRow("empty file") << "empty"
                                    << "";
        QTest::newRow("truncated") << "truncated"
                                   << "";
        QTest::newRow("another schema") << "schema"
                                        << "";
        QTest::newRow("a trigger") << "trigger"
                                   << "";
        QTest::newRow("db.mdb itself") << "self"
                                       << "正在使用的数据文件";
        QTest::newRow("db.mdb spelled otherwise") << "self-path"
                                                  << "正在使用的数据文件";
        QTest::newRow("a link to db.mdb") << "self-link"
                                          << "正在使用的数据文件";
        QTest::newRow("missing") << "missing"
                                 << "不存在";
    }
    void refusedRestoreFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Folder f;
        Folder other(QStringList{QStringLiteral("外人")}, 50);
        Maintenance m(*f.file);
        QString source = f.path(QStringLiteral("bad.gzbk"));
        if (kind == QLatin1String("text"))
            writeFile(source, "工资表\n张三 100\n");
        else if (kind == QLatin1String("empty"))
            writeFile(source, "");
        else if (kind == QLatin1String("truncated"))
            writeFile(source, other.bytes().left(other.bytes().size() / 2));
        else if (kind == QLatin1String("schema"))
            makeFile(source, {QStringLiteral("CREATE TABLE worker (x)")});
        else if (kind == QLatin1String("trigger")) {
            other.file->db().exec(
                QStringLiteral("CREATE TRIGGER spy AFTER INSERT ON salary BEGIN DELETE FROM worker; END"));
            other.file->db().close();
            source = other.db();
        } else if (kind == QLatin1String("self"))
            source = f.db();
        else if (kind == QLatin1String("self-path"))
            source = f.dir.path() + QStringLiteral("/../") + QFileInfo(f.dir.path()).fileName() +
                     QStringLiteral("/db.mdb");
        else if (kind == QLatin1String("self-link"))
            QVERIFY(QFile::link(f.db(), source));
        // "missing": nothing is written.
        const QByteArray before = f.bytes();
        bool asked = false;
        EngineFaults engine;  // sees every file the engine opens
        QString message;
        try {
            m.restore(source, [&] { return asked = true; });
        } catch (const DbError& e) {
            message = e.message();
        }
        // A refused file never reaches the steps that work on a copy beside db.mdb (and strays, below,
        // finds no copy left there).
        const QStringList opened = engine.opened();
        const bool copied = std::any_of(opened.begin(), opened.end(), [](const QString& name) {
            return name.contains(QStringLiteral(".tmp-"));
        });
        QVERIFY2(message.startsWith(QStringLiteral("没有恢复")), qPrintable(message));
        if (!reason.isEmpty()) QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY(!asked);
        QVERIFY(!copied);
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.workers().size(), 3);
        QVERIFY(!QFileInfo::exists(m.keptCopyPath()));
        QCOMPARE(f.strays({QStringLiteral("bad.gzbk")}), QStringList());
    }

    void failedRestoreLeavesEverythingAsItWas_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("file size limit") << Fault::FullDisk;
        QTest::newRow("disk full while the indexes are rebuilt") << Fault::EngineDiskFull;
        QTest::newRow("flush of the copy fails") << Fault::FlushFails;
    }
    void failedRestoreLeavesEverythingAsItWas() {
        QFETCH(Fault, fault);
        Folder f;
        Maintenance m(*f.file);
        const QString source = f.path(QStringLiteral("b.gzbk"));
        m.backup(source);
        // The engine works on the copy only to make its indexes again, when they disagree with its tables.
        if (fault != Fault::FullDisk)
            makeIndexStale(source, QStringLiteral("salary_by_worker_day"),
                           QStringLiteral("UPDATE salary SET salary_day = salary_day + 1 WHERE rowid = 1"));
        f.file->db().exec(QStringLiteral("DELETE FROM worker WHERE id = 3"));
        const QString earlierKept = f.path(QStringLiteral("db-before-restore.gzbk"));
        writeFile(earlierKept, "kept by an earlier restore");
        const QByteArray before = f.bytes();
        QString message;
        {
            auto armed = arm(fault, QStringLiteral("db.mdb.tmp-"), before.size());
            try {
                m.restore(source);
            } catch (const DbError& e) {
                message = e.message();
            }
        }
        QVERIFY2(message.startsWith(QStringLiteral("没有恢复")), qPrintable(message));
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.workers().size(), 2);
        QCOMPARE(bytesOf(earlierKept), QByteArray("kept by an earlier restore"));
        QCOMPARE(f.strays({QStringLiteral("b.gzbk"), QFileInfo(earlierKept).fileName()}), QStringList());
    }

    void journalOfTheOldFileNeverReachesTheNewOne() {
        Folder f;
        Maintenance m(*f.file);
        const QString source = f.path(QStringLiteral("b.gzbk"));
        m.backup(source);
        f.file->db().exec(QStringLiteral("DELETE FROM worker WHERE id = 1"));
        crashMidWrite(f.db());
        QVERIFY(QFileInfo(f.db() + QStringLiteral("-journal")).size() > 0);

        QVERIFY(m.restore(source));
        QVERIFY(!QFileInfo::exists(f.db() + QStringLiteral("-journal")));
        QCOMPARE(f.workers().size(), 3);
        QCOMPARE(f.file->db().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        // The interrupted write was undone in the file it belonged to, which is kept whole.
        PayrollFile kept(m.keptCopyPath());
        kept.open();
        QCOMPARE(kept.db().scalar(QStringLiteral("SELECT max(worknum) FROM salary")).toInt(), 8);
        QCOMPARE(kept.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 2);
    }

    // db.mdb is a link into another folder: the file it leads to is replaced there, the link stays, and
    // the kept copy is a file of its own.
    void linkedFileIsReplacedWhereItLies() {
        Folder f;
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath(QStringLiteral("db.mdb"));
        f.file.reset();
        QVERIFY(QFile::rename(f.db(), real));
        QVERIFY(QFile::link(real, f.db()));
        f.file = std::make_unique<PayrollFile>(f.db());
        f.file->open();
        Maintenance m(*f.file);
        const QString source = f.path(QStringLiteral("b.gzbk"));
        m.backup(source);
        f.file->db().exec(QStringLiteral("UPDATE worker SET name_worker = '改过' WHERE id = 1"));

        m.compact();
        QVERIFY(QFileInfo(f.db()).isSymLink());
        QVERIFY(m.restore(source));
        QVERIFY(QFileInfo(f.db()).isSymLink());
        QCOMPARE(QFileInfo(f.db()).symLinkTarget(), real);
        QCOMPARE(f.workers().first(), QStringLiteral("张三"));
        QCOMPARE(QFileInfo(m.keptCopyPath()).absolutePath(), QFileInfo(real).absolutePath());
        QVERIFY(!QFileInfo(m.keptCopyPath()).isSymLink());
        PayrollFile kept(m.keptCopyPath());
        kept.open();
        QCOMPARE(kept.db().scalar(QStringLiteral("SELECT name_worker FROM worker WHERE id = 1")).toString(),
                 QStringLiteral("改过"));
        // Saves go to the file the link leads to.
        f.file->db().exec(QStringLiteral("UPDATE worker SET name_worker = '再改' WHERE id = 2"));
        f.file.reset();
        PayrollFile direct(real);
        direct.open();
        QCOMPARE(direct.db().scalar(QStringLiteral("SELECT name_worker FROM worker WHERE id = 2")).toString(),
                 QStringLiteral("再改"));
    }

    void statementsFailLoudlyWhileTheFileIsClosed() {
        Folder f(QStringList{QStringLiteral("甲")}, 10);
        Maintenance m(*f.file);
        // The first event loop to run is the one that keeps the window drawing while the copy is made,
        // with the file closed: a timer of the window reaches the store then.
        QString during;
        QTimer::singleShot(0, [&] {
            try {
                f.file->db().scalar(QStringLiteral("SELECT count(*) FROM worker"));
            } catch (const DbError& e) {
                during = e.message();
            }
        });
        m.backup(f.path(QStringLiteral("b.gzbk")));
        QVERIFY2(during.contains(QStringLiteral("暂时不能读写")), qPrintable(during));
        QCOMPARE(f.workers(), QStringList{QStringLiteral("甲")});
    }
};

QTEST_GUILESS_MAIN(TestMaintenance)
#include "test_maintenance.moc"

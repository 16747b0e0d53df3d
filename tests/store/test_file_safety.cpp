#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

#include "settle/settlement.h"
#include "store/database.h"
#include "store/file/file_check.h"
#include "store/file/instance_lock.h"
#include "store/file/leftovers.h"
#include "store/engine.h"
#include "store/location.h"
#include "store_fixture.h"

namespace {

bool hasTable(const QString& path, const QString& table, const QString& type = QStringLiteral("table")) {
    bool found = false;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        raw.setDatabaseName(path);
        raw.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (raw.open()) {
            QSqlQuery q(raw);
            q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = ? AND name = ?"));
            q.addBindValue(type);
            q.addBindValue(table);
            found = q.exec() && q.next() && q.value(0).toInt() == 1;
        }
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return found;
}

// A file of the build before former workers were kept: no worker_left.
// The tables each earlier build lacked, the earliest first.
const QStringList kBeforeWorkLines = {QStringLiteral("price_item"), QStringLiteral("price_rate"),
                                      QStringLiteral("work_line")};
const QStringList kBeforeAdvances =
    QStringList{QStringLiteral("advance"), QStringLiteral("reason"), QStringLiteral("jk_reason")} + kBeforeWorkLines;
const QStringList kBeforeFormerWorkers = QStringList{QStringLiteral("worker_left")} + kBeforeAdvances;

void makeOlderFile(const QString& path, const QStringList& lacking = kBeforeFormerWorkers) {
    fixture::makeGoodFile(path, 200);
    // Every earlier build also lacked the index the charts read through and the log's by worker.
    QStringList drops{QStringLiteral("DROP INDEX salary_by_day_work"), QStringLiteral("DROP INDEX change_log_by_worker")};
    for (const QString& table : lacking) drops << QStringLiteral("DROP TABLE %1").arg(table);
    fixture::runSql(path, drops);
}

}  // namespace

class TestFileSafety : public QObject {
    Q_OBJECT
private slots:
    void secondCopyFindsTheFileTakenAndACrashedOneNeverBlocks() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(db, 10);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
        const QString link = dir.filePath(QStringLiteral("elsewhere/db.mdb"));
        QVERIFY(QFile::link(db, link));

        QProcess first;
        QVERIFY(fixture::startChild(first, {QStringLiteral("--hold-instance"), db}));
        QVERIFY(first.waitForReadyRead(20000));
        QCOMPARE(first.readAllStandardOutput().trimmed(), QByteArray("holding"));

        // The same file by a link and by another spelling of its path.
        for (const QString& path : {db, link, dir.path() + QStringLiteral("/elsewhere/../db.mdb")}) {
            InstanceLock second(path);
            QVERIFY2(second.state() == InstanceLock::State::HeldByOther, qPrintable(path));
        }
        QVERIFY(InstanceLock::secondCopyQuestion(db).contains(QStringLiteral("另一个窗口")));

        // A crash: the lock file stays on disk, the lock goes with the process.
        first.kill();
        QVERIFY(first.waitForFinished());
        QVERIFY(QFileInfo::exists(InstanceLock::lockPathFor(db)));
        InstanceLock next(link);
        QVERIFY(next.state() == InstanceLock::State::Held);
    }

    void openElsewhereIsReadOnly() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path, 10);
        const QByteArray before = fixture::digest(path);
        Database db(path);
        db.setReadOnlyBecauseOpenElsewhere();
        db.open();
        QVERIFY(!db.isWritable());
        QVERIFY(db.writeWarning().contains(QStringLiteral("另一个窗口")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 10);
        // Refused with why: the other window, not a read-only attribute to remove.
        QString refused;
        try {
            db.exec(QStringLiteral("DELETE FROM worker"));
        } catch (const DbError& e) {
            refused = e.message();
        }
        QVERIFY2(refused.contains(QStringLiteral("另一个窗口")), qPrintable(refused));
        QVERIFY2(!refused.contains(QStringLiteral("只读”属性")), qPrintable(refused));
        db.close();
        QCOMPARE(fixture::digest(path), before);
    }

    // Another window put a new file in place of the one this connection opened (a restore, a
    // compaction); a save here would go into the file put aside.
    void aFileReplacedUnderTheWriterIsNamedSo() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path, 10);
        Database db(path);
        db.open();
        db.exec(QStringLiteral("UPDATE worker SET name_worker = '甲' WHERE id = 1"));
        const QString other = dir.filePath(QStringLiteral("other.mdb"));
        QVERIFY(QFile::copy(path, other));
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
        QString refused;
        try {
            db.exec(QStringLiteral("UPDATE worker SET name_worker = '乙' WHERE id = 1"));
        } catch (const DbError& e) {
            refused = e.message();
        }
        QVERIFY2(refused.startsWith(QStringLiteral("数据文件已被另一个窗口替换，请重新启动本程序")),
                 qPrintable(refused));
    }

    void ignoredJournalIsRemovedOnlyWhenNobodyHoldsTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path, 10);
        const QString journal = filecheck::journalPath(path);
        fixture::writeBytes(journal, QByteArray(4096, '\0'));

        // Another program holds the file: the journal might be its own, so it stays.
        QProcess holder;
        QVERIFY(fixture::startChild(holder, {QStringLiteral("--hold-lock"), path}));
        QVERIFY(holder.waitForReadyRead(20000));
        QVERIFY(!leftovers::removeIgnoredJournal(path));
        QVERIFY(QFileInfo::exists(journal));
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished());

        // Nobody holds it: opening the file removes it.
        {
            Database db(path);
            db.open();
            QVERIFY(!QFileInfo::exists(journal));
        }

        // A journal with a header holds what an interrupted save overwrote: never removed by hand.
        fixture::leaveInterruptedSave(path);
        const QByteArray hot = fixture::digest(journal);
        QVERIFY(!leftovers::removeIgnoredJournal(path));
        QCOMPARE(fixture::digest(journal), hot);
    }

    void interruptedRestoreAndCompactionLeaveNothingAtTheNextStart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path, 10);
        const QStringList ours = {QStringLiteral("db.mdb.tmp-1a2b3c"), QStringLiteral("db_temp.mdb"),
                                  QStringLiteral("db_temp.mdb-journal"), QStringLiteral("db.mdb.tmp-1a2b3c-wal"),
                                  QStringLiteral("db.mdb.tmp-1a2b3c-shm"),
                                  QStringLiteral("db.mdb.tmp-1a2b3c-journal"), QStringLiteral("db_temp.mdb-wal"),
                                  QStringLiteral("db-before-restore-20261214-101010.gzbk.tmp-abcdef")};
        const QStringList others = {QStringLiteral("other.mdb.tmp-1a2b3c"),
                                    QStringLiteral("db.mdb.tmp-1a2b3c4"), QStringLiteral("db_temp.mdb.bak"),
                                    QStringLiteral("march.gzbk"), QStringLiteral("march.gzbk-wal"),
                                    QStringLiteral("db.mdb-wal"),
                                    QStringLiteral("db-before-restore-20261214-101010.gzbk")};
        for (const QString& name : ours + others) fixture::writeBytes(dir.filePath(name), "x");
        // A folder of such a name is nobody's leftover.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("db_temp.mdb"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("db_temp.mdb")));

        QStringList removed = leftovers::removeInterruptedWork(path);
        removed.sort();
        QStringList expected = ours;
        expected.removeAll(QStringLiteral("db_temp.mdb"));
        expected.sort();
        QCOMPARE(removed, expected);
        for (const QString& name : others) QVERIFY2(QFileInfo::exists(dir.filePath(name)), qPrintable(name));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("db_temp.mdb"))).isDir());
    }

    void olderFileIsUpgradedOnceAfterACopy_data() {
        QTest::addColumn<QStringList>("lacking");
        QTest::newRow("before former workers") << kBeforeFormerWorkers;
        QTest::newRow("before advances and reasons") << kBeforeAdvances;
        QTest::newRow("before work lines") << kBeforeWorkLines;
    }
    void olderFileIsUpgradedOnceAfterACopy() {
        QFETCH(QStringList, lacking);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        makeOlderFile(path, lacking);
        const QByteArray older = fixture::digest(path);
        const QString copy = dir.filePath(QStringLiteral("db-before-upgrade.gzbk"));
        {
            Database db(path);
            db.open();
            QCOMPARE(db.upgradeCopy(), copy);
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 10);
        }
        QCOMPARE(fixture::digest(copy), older);
        for (const QString& table : kBeforeFormerWorkers) QVERIFY2(hasTable(path, table), qPrintable(table));
        QVERIFY(hasTable(path, QStringLiteral("salary_by_day_work"), QStringLiteral("index")));
        QVERIFY(hasTable(path, QStringLiteral("change_log_by_worker"), QStringLiteral("index")));
        QVERIFY(filecheck::problem(path).isEmpty());
        // A current file is opened as it is, with no second copy.
        Database again(path);
        again.open();
        QVERIFY(again.upgradeCopy().isEmpty());
        QCOMPARE(fixture::folderListing(dir.path()).filter(QStringLiteral("gzbk")).size(), 1);
    }

    void olderFileThatCannotBeWrittenIsReadAsItIs() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        makeOlderFile(path);
        const QByteArray older = fixture::digest(path);
        {
            Database db(path);
            db.setReadOnlyBecauseOpenElsewhere();
            db.open();
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker"
                                              " WHERE id NOT IN (SELECT id FROM worker_left)"))
                         .toInt(),
                     10);
            // The settlement and the detail read the advances and reasons of such a file as none.
            const settle::Settlement s =
                settle::loadSettlement(db, allWorkersNode(), QDate(2000, 1, 1), QDate(2100, 1, 1));
            QVERIFY(!s.rows.isEmpty() && !s.hasAdvances());
            settle::loadPersonalDetail(db, s.rows.first().workerId, QDate(2000, 1, 1), QDate(2100, 1, 1));
        }
        QCOMPARE(fixture::digest(path), older);
        QCOMPARE(fixture::folderListing(dir.path()).size(), 1);
    }

    // A start killed while it upgrades an older file: in the copy it keeps first, or while the upgrade's
    // commit writes the file in place. What any reader finds after the kill is the older file to the
    // byte (the engine's journal puts back what the commit had written), and the next start upgrades it.
    void olderFileKilledHalfWayThroughItsUpgradeIsOldOrNew_data() {
        QTest::addColumn<double>("limitOfSize");  // where the kill comes, as a share of the older file's size
        QTest::newRow("in the kept copy") << 0.5;
        QTest::newRow("in the commit") << 1.02;
    }
    void olderFileKilledHalfWayThroughItsUpgradeIsOldOrNew() {
        QFETCH(double, limitOfSize);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path, 20000);
        QStringList older{QStringLiteral("DROP INDEX salary_by_day_work")};
        for (const QString& table : kBeforeFormerWorkers) older << QStringLiteral("DROP TABLE %1").arg(table);
        // As an older build left it: no free pages that the new tables could take without growing the file.
        older << QStringLiteral("VACUUM");
        fixture::runSql(path, older);
        const QByteArray olderDigest = fixture::digest(path);
        const qint64 size = QFileInfo(path).size();

        QProcess child;
        QVERIFY(fixture::startChild(child, {QStringLiteral("--open-killed-past"), path,
                                            QString::number(qint64(double(size) * limitOfSize))}));
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        if (limitOfSize > 1)
            QVERIFY2(QFileInfo::exists(path + QStringLiteral("-journal")), "killed before the commit wrote");

        // Any reader of the file (here a plain connection, which finishes what the journal says) finds
        // the older file, never some of its new tables.
        fixture::runSql(path, {QStringLiteral("SELECT count(*) FROM worker")});
        QCOMPARE(fixture::digest(path), olderDigest);

        {
            // The next start, as the program makes it.
            const StartClaim claim = Location(path).engine()->claimAtStart();
            Database db(path);
            db.open();
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 10);
        }
        for (const QString& table : kBeforeFormerWorkers) QVERIFY2(hasTable(path, table), qPrintable(table));
        QVERIFY(hasTable(path, QStringLiteral("salary_by_day_work"), QStringLiteral("index")));
        QVERIFY(filecheck::problem(path).isEmpty());
        // Nothing the killed start was making is left; each copy kept before an upgrade is the older file
        // (a start killed after its copy was made leaves that one beside the next start's).
        QDir folder(dir.path());
        const QStringList kept = folder.entryList({QStringLiteral("db-before-upgrade*.gzbk")}, QDir::Files);
        QCOMPARE(kept.size(), limitOfSize > 1 ? 2 : 1);
        for (const QString& copy : kept) QCOMPARE(fixture::digest(folder.filePath(copy)), olderDigest);
        QStringList all = folder.entryList(QDir::Files | QDir::Hidden);
        all.removeAll(QFileInfo(InstanceLock::lockPathFor(path)).fileName());  // the next start's lock
        QCOMPARE(all.size(), kept.size() + 1);
    }

    void newFileOnAFullDiskIsAllOrNothing_data() {
        QTest::addColumn<int>("bytes");
        for (int bytes : {0, 4096, 8192, 16384, 24576})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(bytes))) << bytes;
    }
    void newFileOnAFullDiskIsAllOrNothing() {
        QFETCH(int, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        const QString said =
            fixture::runChild({QStringLiteral("--open-limited"), path, QString::number(bytes)});
        QVERIFY2(said != QLatin1String("opened"), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("磁盘已满")) || said.contains(QStringLiteral("无法")),
                 qPrintable(said));
        // Nothing half-made is left for the next start to refuse.
        QCOMPARE(fixture::folderListing(dir.path()), QStringList());
        Database db(path);
        db.open();
        QVERIFY(filecheck::problem(path).isEmpty());
    }
};

int main(int argc, char** argv) {
    if (int code = fixture::handleChildMode(argc, argv); code >= 0) return code;
    QCoreApplication app(argc, argv);
    TestFileSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_file_safety.moc"

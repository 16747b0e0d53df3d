#include <QtTest>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <limits>

#include "store/database.h"
#include "store/file/file_health_check.h"
#include "store/payroll_file.h"
#include "store_fixture.h"
#include "support/engine_faults.h"

namespace {

// Overwrites the middle of one page of salary rows, as a failing disk or a stray write would.
void damageSalaryPage(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(fixture::salaryPageOffset(path)));
    f.write(QByteArray(1000, '\x5a'));
}

// Runs the background check on path to its end; what it reported as damage, one text per report.
QStringList damageFoundIn(const QString& path) {
    FileHealthCheck check;
    QSignalSpy damage(&check, &FileHealthCheck::damageFound);
    QSignalSpy finished(&check, &FileHealthCheck::finished);
    check.start(path);
    if (!QTest::qWaitFor([&] { return finished.size() == 1; }, 20000))
        return {QStringLiteral("(not finished)")};
    QStringList texts;
    for (const QList<QVariant>& report : damage) texts << report.first().toString();
    return texts;
}

}  // namespace

class TestFileHealthCheck : public QObject {
    Q_OBJECT
private slots:
    void damagedSalaryPageIsReportedAfterStartUp() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        damageSalaryPage(path);

        PayrollFile file(path);
        QSignalSpy damage(&file, &PayrollFile::damageFound);
        // Start-up reads only the small tables, so the file opens and the pages load as before ...
        file.open();
        QCOMPARE(file.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 10);
        // ... and the check that follows finds the damage.
        QTRY_COMPARE_WITH_TIMEOUT(damage.size(), 1, 20000);
        const QString text = damage.first().first().toString();
        QVERIFY2(text.startsWith(QStringLiteral("数据文件 db.mdb 已损坏")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("从最近的备份恢复")), qPrintable(text));
        QVERIFY2(text.section(QLatin1Char('\n'), -1).startsWith(QStringLiteral("详细信息：")),
                 qPrintable(text));
    }

    // The page check passes a file whose index disagrees with its table; the settlement would sum
    // through that index.
    void indexThatDisagreesWithItsTableIsReported() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        makeIndexStale(path, QStringLiteral("salary_by_worker_day"),
                       QStringLiteral("UPDATE salary SET salary_day = salary_day + 90000 WHERE rowid = 7"));
        {
            Database db(path);
            db.open();
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        }

        const QStringList damage = damageFoundIn(path);
        QCOMPARE(damage.size(), 1);
        QVERIFY2(damage.first().contains(QStringLiteral("salary_by_worker_day")), qPrintable(damage.first()));
    }

    // The comparison sums each column over the rows: an index that holds a column's values for other
    // rows (same total), or one row more or less, disagrees all the same.
    void indexWithRowsMixedUpIsReported_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("two rows' days swapped")
            << "UPDATE salary SET day = CASE rowid WHEN 1 THEN (SELECT max(day) FROM salary)"
               " ELSE (SELECT day FROM salary WHERE rowid = 1) END"
               " WHERE rowid IN (1, (SELECT max(rowid) FROM salary WHERE day = (SELECT max(day) FROM salary)))";
        QTest::newRow("a row deleted") << "DELETE FROM salary WHERE rowid = 7";
        QTest::newRow("a row added") << "INSERT INTO salary SELECT * FROM salary WHERE rowid = 7";
    }
    void indexWithRowsMixedUpIsReported() {
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        {
            Database db(path);
            db.open();
            // Otherwise the swap would change nothing.
            QVERIFY(db.scalar(QStringLiteral("SELECT day FROM salary WHERE rowid = 1")) !=
                    db.scalar(QStringLiteral("SELECT max(day) FROM salary")));
        }
        makeIndexStale(path, QStringLiteral("salary_by_day"), change);

        const QStringList damage = damageFoundIn(path);
        QCOMPARE(damage.size(), 1);
        QVERIFY2(damage.first().contains(QStringLiteral("salary_by_day")), qPrintable(damage.first()));
    }

    void wholeFileFindsNothingAndLeavesItAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        const QByteArray before = fixture::digest(path);
        QCOMPARE(damageFoundIn(path), QStringList());
        QCOMPARE(fixture::digest(path), before);
        QCOMPARE(fixture::folderListing(dir.path()),
                 QStringList{QStringLiteral("db.mdb %1").arg(QFileInfo(path).size())});
    }

    void savesNeverWaitForTheCheck() {
        // A file big enough that the check takes a while; saves run on the program's connection meanwhile.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path, 10);
        fixture::runSql(
            path, {QStringLiteral(
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000) "
                      "INSERT INTO salary SELECT 20100101, i % 500, '件', 2.5, 4, 10, "
                      "date('2010-01-01', '+' || (i / 500) || ' days') FROM n")});
        PayrollFile file(path);
        file.setCheckDelay(0);
        QSignalSpy damage(&file, &PayrollFile::damageFound);
        file.open();
        Database& db = file.db();
        // No waiting at all: a save that met a lock held by the check would fail at once.
        db.exec(QStringLiteral("PRAGMA busy_timeout=0"));
        const FileHealthCheck* check = file.findChild<FileHealthCheck*>();
        int savesDuringCheck = 0;
        for (int i = 0; check->isRunning(); ++i) {
            db.transaction([&] {
                db.exec(QStringLiteral("DELETE FROM salary WHERE day = '2030-01-01'"));
                db.exec(
                    QStringLiteral("INSERT INTO salary VALUES (20300101, %1, '件', 1, 1, 1, '2030-01-01')")
                        .arg(i));
                db.note(RecordsChange::of({i}, QStringLiteral("2030-01-01")));
            });
            ++savesDuringCheck;
        }
        QVERIFY(savesDuringCheck > 0);
        // Saves that met the lock-free read half-way are not taken for damage.
        QCoreApplication::processEvents();
        QCOMPARE(damage.size(), 0);
    }

    void fileOperationsStopTheCheckFirst() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        {
            PayrollFile file(path);
            // A check still waiting to begin stops at once too: one that waited out its delay would
            // hold this test until the test run gives up on it.
            file.setCheckDelay(std::numeric_limits<int>::max());
            file.open();
            QVERIFY(file.findChild<FileHealthCheck*>()->isRunning());
            bool checkRanDuringWork = true;
            // withFileClosed stops the check before the work touches the file.
            file.withFileClosed([&] {
                checkRanDuringWork = file.findChild<FileHealthCheck*>()->isRunning();
                return false;
            });
            QVERIFY(!checkRanDuringWork);
        }
    }
};

int main(int argc, char** argv) {
    if (int code = fixture::handleChildMode(argc, argv); code >= 0) return code;
    QCoreApplication app(argc, argv);
    TestFileHealthCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_file_health_check.moc"

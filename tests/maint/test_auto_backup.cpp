/*
 * Tests the automatic backup copies of the database file: which ones the retention rule keeps,
 * when a start or an exit makes one, what a full disk leaves behind and how one is restored. The
 * rule is tested first on bare moments, then through real copies of a Folder's db.mdb. Those tests
 * fix AppClock, change the data or leave it alone, call autobackup::run and read the outcome with
 * autobackup::list. The clock is shared by the tests, so cleanup resets it after each.
 */
#include <QtTest>

#include <QWidget>

#include "maint/auto_backup.h"
#include "maint/maint_fixture.h"
#include "maint/maintenance.h"
#include "maint/maintenance_commands.h"
#include "core/clock.h"
#include "support/test_support.h"
#include "ui/prompts.h"

using namespace maintfixture;

namespace {

QDateTime at(const QString& text) {
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Keeps the order of the list, so a comparison with the result also checks that the newest copy
// comes first.
QStringList madeOf(const QVector<autobackup::Copy>& copies) {
    QStringList out;
    for (const autobackup::Copy& c : copies) out << c.made.toString(QStringLiteral("yyyy-MM-dd"));
    return out;
}

// A change of the file, as a day's work makes one.
void work(Folder& f, int n) {
    // The number goes into the name, so calls with different n leave different data, and the next
    // run finds something new to copy.
    f.file->db().exec(QStringLiteral("UPDATE worker SET name_worker = ? WHERE id = 1"),
                      {QStringLiteral("张三%1").arg(n)});
}

}  // namespace

class TestAutoBackup : public QObject {
    Q_OBJECT
    QWidget window_;

private slots:
    void initTestCase() { setupTestApplication(); }
    // Runs after a failed test too, so a moment fixed by one test does not reach the next.
    void cleanup() { AppClock::fix(QDateTime()); }

    void retentionRule_data() {
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QStringList>("kept");
        QStringList december;
        // Two digits for the day, 01 to 11, so that sorting the texts also sorts the dates.
        for (int d = 1; d <= 11; ++d) december << QStringLiteral("2026-12-%1 18:00").arg(d, 2, 10, QLatin1Char('0'));
        QTest::newRow("ten or fewer all stay") << december.mid(0, 3) << "2026-12-14" << december.mid(0, 3);
        QTest::newRow("the eleventh of one month goes") << december << "2026-12-14" << december.mid(1);
        // The ten December copies fill the ten newest places. Of November only the newest, the
        // 20th, stays. The twelve months ending in December 2026 begin with January, so 2026-01-05
        // stays and both copies of December 2025 go.
        QTest::newRow("one per month for twelve months")
            << december.mid(1) + QStringList{"2026-11-15 09:00", "2026-11-20 17:00", "2026-01-05 08:00",
                                              "2025-12-31 18:00", "2025-12-20 18:00"}
            << "2026-12-14"
            << december.mid(1) + QStringList{"2026-11-20 17:00", "2026-01-05 08:00"};
        // Age alone removes nothing: with two copies in all, the one from 2020 is still among the
        // ten newest.
        QTest::newRow("an old copy among the ten newest stays")
            << QStringList{"2020-01-01 08:00", "2026-12-01 08:00"} << "2026-12-14"
            << QStringList{"2020-01-01 08:00", "2026-12-01 08:00"};
        QTest::newRow("none") << QStringList() << "2026-12-14" << QStringList();
    }
    void retentionRule() {
        QFETCH(QStringList, made);
        QFETCH(QString, today);
        QFETCH(QStringList, kept);
        QVector<QDateTime> moments;
        // Given in reverse, as a folder may list them.
        for (auto it = made.crbegin(); it != made.crend(); ++it) moments << at(*it);
        // The answer at index i belongs to moments[i], whatever order the moments came in.
        const QVector<bool> keep = autobackup::kept(moments, QDate::fromString(today, Qt::ISODate));
        QStringList stays;
        for (int i = 0; i < moments.size(); ++i)
            if (keep[i]) stays << moments[i].toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        // Both sides are sorted because this test asks which copies stay, not in what order.
        stays.sort();
        kept.sort();
        QCOMPARE(stays, kept);
    }

    // One exit a day for fifteen days: ten copies stay, and the newest of the month before.
    void exitsOnDifferentDaysKeepWhatTheRuleKeeps() {
        Folder f;
        Maintenance m(*f.file);
        const QDate first(2026, 11, 28);
        for (int day = 0; day < 15; ++day) {
            // The days run from 2026-11-28 to 2026-12-12, so the copies cross the end of a month.
            AppClock::fix(QDateTime(first.addDays(day), QTime(18, 0)));
            work(f, day);
            QCOMPARE(autobackup::run(m, f.db(), autobackup::Occasion::Exit), QString());
            // Days 0 to 9 have made exactly ten copies, so none may have gone yet.
            if (day == 9) QCOMPARE(autobackup::list(f.db()).size(), 10);
        }
        const QVector<autobackup::Copy> copies = autobackup::list(f.db());
        QStringList expected;
        // Days 14 down to 5 are 12-12 to 12-03, the ten newest. Of the rest, 12-01 and 12-02 go
        // because December already has newer copies, and 11-30 outlasts 11-28 and 11-29 as the
        // newest of November.
        for (int day = 14; day >= 5; --day) expected << first.addDays(day).toString(Qt::ISODate);
        expected << QStringLiteral("2026-11-30");
        QCOMPARE(madeOf(copies), expected);
        // The newest copy equals the database byte for byte, with the last change in it and the
        // connection still open.
        QCOMPARE(bytesOf(copies.first().path), f.bytes());
        QVERIFY(QFileInfo(copies.first().path).absolutePath().endsWith(QStringLiteral("/自动备份")));
        // An exit after nothing was written makes no copy.
        AppClock::fix(QDateTime(first.addDays(16), QTime(18, 0)));
        QCOMPARE(autobackup::run(m, f.db(), autobackup::Occasion::Exit), QString());
        QCOMPARE(autobackup::list(f.db()).size(), copies.size());
    }

    void theFirstStartOfADayCopiesOnce() {
        Folder f;
        Maintenance m(*f.file);
        AppClock::fix(at(QStringLiteral("2026-12-14 08:00")));
        QCOMPARE(autobackup::run(m, f.db(), autobackup::Occasion::Start), QString());
        // The file now differs from the morning's copy, so at 13:00 only the rule of one start
        // copy a day can hold back a second one.
        work(f, 1);
        AppClock::fix(at(QStringLiteral("2026-12-14 13:00")));
        QCOMPARE(autobackup::run(m, f.db(), autobackup::Occasion::Start), QString());
        QCOMPARE(madeOf(autobackup::list(f.db())), QStringList{"2026-12-14"});
        AppClock::fix(at(QStringLiteral("2026-12-15 08:00")));
        // This start copies the change made after the first copy on the 14th, which the afternoon
        // start left uncopied.
        QCOMPARE(autobackup::run(m, f.db(), autobackup::Occasion::Start), QString());
        // Nothing written since: the next day's start has nothing new to keep.
        AppClock::fix(at(QStringLiteral("2026-12-16 08:00")));
        QCOMPARE(autobackup::run(m, f.db(), autobackup::Occasion::Start), QString());
        QCOMPARE(madeOf(autobackup::list(f.db())), (QStringList{"2026-12-15", "2026-12-14"}));
    }

    // A full disk: the copy is not made, nothing half-made stays, the reason is given, and the next exit
    // makes it.
    void aFailedCopySaysWhyAndTheNextExitTriesAgain() {
        Folder f;
        Maintenance m(*f.file);
        AppClock::fix(at(QStringLiteral("2026-12-14 18:00")));
        QString said;
        {
            // Half the size of the database lets a copy begin but not finish. The limit ends with
            // this block, so the later exit can write in full.
            FileSizeLimit full(rlim_t(f.bytes().size() / 2));
            said = autobackup::run(m, f.db(), autobackup::Occasion::Exit);
        }
        QVERIFY2(said.startsWith(QStringLiteral("自动备份没有完成")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("文件大小超过了系统允许的上限")), qPrintable(said));
        // Hidden files are listed too, so a temporary file under a hidden name would also show.
        QCOMPARE(QDir(autobackup::folderFor(f.db())).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(f.workers().size(), 3);
        // The clock and the data are as they were at the failed try, so a copy now shows that the
        // failure was not counted as a backup.
        QCOMPARE(autobackup::run(m, f.db(), autobackup::Occasion::Exit), QString());
        QCOMPARE(autobackup::list(f.db()).size(), 1);
    }

    // 恢复 lists the automatic backups first; choosing one brings its data back.
    void restoreOffersTheAutomaticBackupsAndBringsOneBack() {
        ScriptedPrompts prompts;
        Folder f;
        MaintenanceCommands c(*f.file, &window_, {});
        AppClock::fix(at(QStringLiteral("2026-12-11 18:02")));
        QCOMPARE(autobackup::run(c.model(), f.db(), autobackup::Occasion::Exit), QString());
        AppClock::fix(at(QStringLiteral("2026-12-14 09:00")));
        // Leaves one worker of three, so the count of three after the restore can only come from
        // the copy.
        f.file->db().exec(QStringLiteral("DELETE FROM worker WHERE id > 1"));
        // The answers must be queued before restore() runs, in the order in which it asks: the
        // file, then Yes, then Ok.
        Prompts::queueFileName(autobackup::list(f.db()).first().path);
        Prompts::queue(QMessageBox::Yes);
        Prompts::queue(QMessageBox::Ok);
        QVERIFY(c.restore());
        QCOMPARE(f.workers().size(), 3);
        const QString offered = Prompts::shown().first();
        QVERIFY2(offered.startsWith(QStringLiteral("choose|")), qPrintable(offered));
        QVERIFY2(offered.contains(QStringLiteral("“自动备份”文件夹")), qPrintable(offered));
        // From the 11th at 18:02 to the 14th at 09:00 is less than three full days, yet the text
        // says 3: calendar days are counted. The three workers are those in the copy, as the open
        // file has one.
        QVERIFY2(offered.endsWith(QStringLiteral("|自动备份 2026-12-11 18:02，3 天前，员工 3 人")), qPrintable(offered));
    }
};

// Creates the QApplication before the test object, which the QWidget member needs.
QTEST_MAIN(TestAutoBackup)
#include "test_auto_backup.moc"

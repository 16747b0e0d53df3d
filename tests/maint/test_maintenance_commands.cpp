/*
 * Runs the backup, restore and compaction commands against real files in a temporary folder, with
 * the user's part played by answers queued beforehand. A test sets up its recorder and folder,
 * queues a file name or buttons in the order the dialogs will come, runs the command, and then
 * compares three things: the record of what was shown, the bytes or rows of the files, and the
 * command's return value. Because the record keeps its order, a test can tell which question came
 * first and that no further box followed. Engine faults armed by file name make the failure cases
 * happen at a chosen step.
 */
#include <QtTest>

#include <QProgressDialog>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <atomic>

#include <sqlite3.h>

#include "maint/maint_fixture.h"
#include "maint/maintenance_commands.h"
#include "support/engine_faults.h"
#include "support/test_support.h"
#include "ui/prompts.h"

using namespace maintfixture;

namespace {

// Both UnsavedDay, which asks it, and restoreWithAnUnsavedDay, which looks for it in the record,
// use this one text, so the two cannot drift apart.
const QString kDayQuestion = QStringLiteral("当前日期工资未保存,是否保存?");

// How a box of the given text was shown, as Prompts records it.
QString box(const QString& caption, const QString& text, QMessageBox::Icon icon, Prompts::Buttons buttons) {
    // Icon and buttons go in as their enum numbers. A Yes/No question "x" with no caption becomes
    // "|x|4|81920": Question is 4, and Yes (16384) plus No (65536) is 81920.
    return QStringLiteral("%1|%2|%3|%4").arg(caption, text).arg(int(icon)).arg(int(buttons));
}
QString question(const QString& text) {
    return box(QString(), text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
}
QString notice(const QString& text) {
    return box(QApplication::applicationName(), text, QMessageBox::NoIcon, QMessageBox::Ok);
}
// Looks only at the end of each entry, "|3|1024" for a critical icon with a lone Ok button, so the
// caption and text do not matter. A match anywhere in the record counts, not just the last box.
bool errorShown() {
    for (const QString& s : Prompts::shown())
        if (s.endsWith(QStringLiteral("|%1|%2").arg(int(QMessageBox::Critical)).arg(int(QMessageBox::Ok))))
            return true;
    return false;
}

// The main window's part: a day sheet with unsaved entries, asked about as the page switch asks.
struct UnsavedDay {
    // Held by reference: the folder must outlive this object, and a save goes into whichever file
    // the folder has open when the question is answered.
    Folder& folder;
    QWidget* parent;
    bool modified = true;
    // Counts calls, including those that return at once because nothing is modified.
    int asked = 0;
    // The return value tells the command whether it may go on. Yes and No both let it; Cancel, or
    // any other result, stops it.
    bool operator()() {
        ++asked;
        if (!modified) return true;
        switch (Prompts::question(parent, kDayQuestion,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
            case QMessageBox::Yes:
                // The row's date marks it: whichever file holds a salary row for 2030-01-01 is the
                // one that was open when the day was saved.
                folder.file->db().exec(
                    QStringLiteral("INSERT INTO salary VALUES (20300101, 1, '件', 1, 1, 99, '2030-01-01')"));
                modified = false;
                return true;
            case QMessageBox::No:
                // The entries are not saved and modified stays true, yet the command may go on.
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

// window_ is the one object the tests share, as parent of the boxes and of the progress dialog.
// Folder, recorder and commands are made anew in each test, so no test depends on what another
// left behind.
class TestMaintenanceCommands : public QObject {
    Q_OBJECT
    QWidget window_;

private slots:
    // Qt Test calls this once before the first test, and runs none of them if it fails, for
    // instance when the window never becomes exposed.
    void initTestCase() {
        setupTestApplication();
        window_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window_));
    }

    void backupAppendsTheExtensionAndSaysSo() {
        ScriptedPrompts prompts;
        Folder f;
        MaintenanceCommands c(*f.file, &window_, {});
        // The name is queued without its extension, and the file is then looked for as
        // payroll.gzbk. No such file exists yet, so the record holds the save dialog and the
        // notice with no overwrite question between them.
        Prompts::queueFileName(f.path(QStringLiteral("payroll")));
        Prompts::queue(QMessageBox::Ok);
        QVERIFY(c.backup());
        QCOMPARE(bytesOf(f.path(QStringLiteral("payroll.gzbk"))), f.bytes());
        QCOMPARE(Prompts::shown(),
                 (QStringList{QStringLiteral("save|*.gzbk"), notice(QStringLiteral("备份完成"))}));
    }

    void backupOverAnExistingFileAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }
    void backupOverAnExistingFileAsksFirst() {
        QFETCH(int, answer);
        ScriptedPrompts prompts;
        Folder f;
        MaintenanceCommands c(*f.file, &window_, {});
        const QString target = f.path(QStringLiteral("payroll.gzbk"));
        writeFile(target, "older");
        Prompts::queueFileName(target);
        // The table carries the button as a plain int, so it is turned back into a button here.
        Prompts::queue(Prompts::Button(answer));
        const bool yes = answer == QMessageBox::Yes;
        // Only a Yes leads to a second box, the notice. After a No the command returns false and
        // the older file keeps its content.
        if (yes) Prompts::queue(QMessageBox::Ok);
        QCOMPARE(c.backup(), yes);
        QCOMPARE(bytesOf(target), yes ? f.bytes() : QByteArray("older"));
        QStringList expected{QStringLiteral("save|*.gzbk"), question(QStringLiteral("是否覆盖原有文件"))};
        if (yes) expected << notice(QStringLiteral("备份完成"));
        QCOMPARE(Prompts::shown(), expected);
        QCOMPARE(f.workers().size(), 3);
    }

    void cancelledDialogsChangeNothing() {
        ScriptedPrompts prompts;
        Folder f;
        const QByteArray before = f.bytes();
        MaintenanceCommands c(*f.file, &window_, {});
        QSignalSpy replaced(f.file.get(), &PayrollFile::fileReplaced);
        // An empty file name is what a cancelled file dialog gives. Both commands must then return
        // false with nothing in the record but the dialog itself.
        Prompts::queueFileName(QString());
        QVERIFY(!c.backup());
        Prompts::queueFileName(QString());
        QVERIFY(!c.restore());
        QCOMPARE(Prompts::shown(),
                 (QStringList{QStringLiteral("save|*.gzbk"), QStringLiteral("open|*.gzbk")}));
        QCOMPARE(replaced.count(), 0);
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.strays(), QStringList());
    }

    void failedBackupShowsWhyAndNoNotice() {
        ScriptedPrompts prompts;
        Folder f;
        const QByteArray before = f.bytes();
        MaintenanceCommands c(*f.file, &window_, {});
        // A plain file stands where the chosen path needs a folder, so the backup cannot be
        // written, whatever rights the user running the test has.
        writeFile(f.path(QStringLiteral("plain")), "x");
        Prompts::queueFileName(f.path(QStringLiteral("plain/payroll")));
        Prompts::queue(QMessageBox::Ok);
        QVERIFY(!c.backup());
        // The two entries are the save dialog and the error box; a completion notice would make a
        // third.
        QCOMPARE(Prompts::shown().size(), 2);
        QVERIFY(Prompts::shown().last().contains(QStringLiteral("备份没有完成")));
        QVERIFY(errorShown());
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.workers().size(), 3);
    }

    void restoreBringsBackTheBackupAndSaysWhereThePreviousFileIs() {
        ScriptedPrompts prompts;
        Folder f;
        MaintenanceCommands c(*f.file, &window_, {});
        const QString source = f.path(QStringLiteral("b.gzbk"));
        // Going to the model directly makes the backup without a dialog, so the record starts with
        // the restore.
        c.model().backup(source);
        // Leaves one worker of three, so finding three after the restore proves that the data came
        // from the backup.
        f.file->db().exec(QStringLiteral("DELETE FROM worker WHERE id > 1"));
        QSignalSpy restored(&c, &MaintenanceCommands::restored);
        Prompts::queueFileName(source);
        Prompts::queue(QMessageBox::Yes);
        Prompts::queue(QMessageBox::Ok);
        QVERIFY(c.restore());
        QCOMPARE(restored.count(), 1);
        QCOMPARE(f.workers().size(), 3);
        const QStringList shown = Prompts::shown();
        // In order: the open dialog, the confirmation, and the notice.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[1], question(QStringLiteral("确实要恢复回以往数据吗")));
        QVERIFY2(shown[2].startsWith(QApplication::applicationName() + QStringLiteral("|恢复完成\n")),
                 qPrintable(shown[2]));
        QVERIFY(shown[2].contains(QDir::toNativeSeparators(c.model().keptCopyPath())));
    }

    void restoreAnsweredNoChangesNothing() {
        ScriptedPrompts prompts;
        Folder f;
        MaintenanceCommands c(*f.file, &window_, {});
        const QString source = f.path(QStringLiteral("b.gzbk"));
        c.model().backup(source);
        f.file->db().exec(QStringLiteral("DELETE FROM worker WHERE id > 1"));
        const QByteArray before = f.bytes();
        Prompts::queueFileName(source);
        Prompts::queue(QMessageBox::No);
        QVERIFY(!c.restore());
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.workers().size(), 1);
        // The kept copy is made only when a restore goes ahead, so after a No there must be none.
        QVERIFY(!QFileInfo::exists(c.model().keptCopyPath()));
    }

    // The checks' advice for a bad db.mdb is to restore it, which is what the user is doing: the box
    // says to choose another backup file instead.
    void refusedRestoreShowsWhyBeforeAskingAboutTheDay_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not a database") << QByteArray("not a payroll file at all");
        // Empty content tells the test to write the first third of db.mdb instead, since the
        // folder with that file does not exist yet when this table is filled.
        QTest::newRow("cut short") << QByteArray();
    }
    void refusedRestoreShowsWhyBeforeAskingAboutTheDay() {
        QFETCH(QByteArray, content);
        ScriptedPrompts prompts;
        Folder f;
        UnsavedDay day{f, &window_};
        // std::ref makes the command call this very object. With a copy, the count would go up
        // elsewhere and the check that asked is 0 would pass whatever happened.
        MaintenanceCommands c(*f.file, &window_, std::ref(day));
        const QByteArray before = f.bytes();
        writeFile(f.path(QStringLiteral("bad.gzbk")),
                  content.isEmpty() ? before.left(before.size() / 3) : content);
        Prompts::queueFileName(f.path(QStringLiteral("bad.gzbk")));
        // Yes answers the confirmation and Ok closes the error box. Nothing is queued for the day
        // question, which must not come up for a file that cannot be restored.
        Prompts::queue(QMessageBox::Yes);
        Prompts::queue(QMessageBox::Ok);
        QVERIFY(!c.restore());
        QCOMPARE(day.asked, 0);
        QVERIFY(errorShown());
        const QString shown = Prompts::shown().last();
        QVERIFY2(shown.contains(QStringLiteral("没有恢复")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("请另选一个备份文件。")), qPrintable(shown));
        // section(…, 0, 0) is the text before the detail heading, or the whole text if there is no
        // heading. The advice to use restore is barred only from that part.
        QVERIFY2(!shown.section(QStringLiteral("详细信息"), 0, 0).contains(QStringLiteral("用“恢复”")),
                 qPrintable(shown));
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.workers().size(), 3);
    }

    // The day on screen belongs to the file now open: Yes saves it there, before that file is replaced.
    void restoreWithAnUnsavedDay_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes saves into the current file") << int(QMessageBox::Yes);
        QTest::newRow("no drops it") << int(QMessageBox::No);
        QTest::newRow("cancel keeps everything") << int(QMessageBox::Cancel);
    }
    void restoreWithAnUnsavedDay() {
        QFETCH(int, answer);
        ScriptedPrompts prompts;
        Folder f;
        UnsavedDay day{f, &window_};
        MaintenanceCommands c(*f.file, &window_, std::ref(day));
        const QString source = f.path(QStringLiteral("b.gzbk"));
        c.model().backup(source);
        const QByteArray before = f.bytes();
        QSignalSpy restored(&c, &MaintenanceCommands::restored);
        Prompts::queueFileName(source);
        Prompts::queue(QMessageBox::Yes);
        Prompts::queue(Prompts::Button(answer));
        // Yes and No differ in what becomes of the day, but both let the restore finish and show
        // its notice; Cancel ends it with no further box.
        const bool goesOn = answer != QMessageBox::Cancel;
        if (goesOn) Prompts::queue(QMessageBox::Ok);

        QCOMPARE(c.restore(), goesOn);
        QCOMPARE(day.asked, 1);
        // Index 2, because the open dialog and the confirmation come first.
        QCOMPARE(Prompts::shown()[2], box(QString(), kDayQuestion, QMessageBox::Question,
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
        QCOMPARE(restored.count(), goesOn ? 1 : 0);
        const QString savedDay = QStringLiteral("SELECT count(*) FROM salary WHERE day = '2030-01-01'");
        // The restored file never receives the day of another file.
        QCOMPARE(f.file->db().scalar(savedDay).toInt(), 0);
        if (!goesOn) {
            QCOMPARE(f.bytes(), before);
            QVERIFY(!QFileInfo::exists(c.model().keptCopyPath()));
        } else {
            // The chosen file's data, its indexes made anew.
            const QString sums = QStringLiteral("SELECT count(*) || '|' || total(salary_day) FROM salary");
            // Rows are compared by count and total, not the files by bytes, because the restored
            // file need not be byte for byte the chosen one.
            PayrollFile chosen(source);
            // Has to be set before open(), so that the check reads the backup through a read-only
            // connection.
            chosen.db().setReadOnlyBecauseOpenElsewhere();
            chosen.open();
            QCOMPARE(f.file->db().scalar(sums), chosen.db().scalar(sums));
            QCOMPARE(f.workers().size(),
                     int(chosen.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt()));
            PayrollFile kept(c.model().keptCopyPath());
            kept.open();
            // The kept copy is the file that was open during the question, so it holds the saved
            // row after Yes (1) and lacks it after No (0).
            QCOMPARE(kept.db().scalar(savedDay).toInt(), answer == QMessageBox::Yes ? 1 : 0);
        }
    }

    void failedRestoreShowsWhy() {
        ScriptedPrompts prompts;
        Folder f;
        MaintenanceCommands c(*f.file, &window_, {});
        const QString source = f.path(QStringLiteral("b.gzbk"));
        c.model().backup(source);
        f.file->db().exec(QStringLiteral("DELETE FROM worker WHERE id > 1"));
        const QByteArray before = f.bytes();
        // The backup's wage index disagrees with its table, so the copy beside db.mdb has its indexes made
        // again; flushing them fails.
        makeIndexStale(source, QStringLiteral("salary_by_worker_day"),
                       QStringLiteral("UPDATE salary SET salary_day = salary_day + 1 WHERE rowid = 1"));
        EngineFaults engine;
        // The fault is tied to the name of the working copy, so syncs of db.mdb itself and of the
        // backup are not affected.
        engine.failSyncs(QStringLiteral("db.mdb.tmp-"), SQLITE_IOERR_FSYNC);
        QSignalSpy restored(&c, &MaintenanceCommands::restored);
        Prompts::queueFileName(source);
        Prompts::queue(QMessageBox::Yes);
        Prompts::queue(QMessageBox::Ok);
        QVERIFY(!c.restore());
        QVERIFY(errorShown());
        QVERIFY2(Prompts::shown().last().contains(QStringLiteral("读写磁盘时出错")),
                 qPrintable(Prompts::shown().last()));
        QCOMPARE(restored.count(), 0);
        QCOMPARE(f.bytes(), before);
        // Still the one worker left by the DELETE; three would mean that the backup's data had got
        // in.
        QCOMPARE(f.workers().size(), 1);
    }

    void compactionShowsProgressAndThenItsNotice() {
        ScriptedPrompts prompts;
        Folder f;
        // The deleted rows leave unused space in the file, which gives the compaction something to
        // shrink.
        f.file->db().exec(QStringLiteral("DELETE FROM salary WHERE id = 2"));
        const qint64 before = QFileInfo(f.db()).size();
        MaintenanceCommands c(*f.file, &window_, {});
        // While the engine works, this thread looks at what the user sees; the engine's step waits for it.
        std::atomic<bool> looked{false};
        // Unlike looked, these two are written and read only on this thread, so they need not be
        // atomic.
        bool progressShown = false;
        bool busyCursor = false;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            auto* progress = window_.findChild<QProgressDialog*>(QStringLiteral("compactProgress"));
            progressShown = progress && progress->isVisible();
            // overrideCursor() is null when no override is set, so it is tested before its shape
            // is read.
            busyCursor =
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            looked = true;
        });
        EngineFaults engine;
        engine.onSync(QStringLiteral("db_temp.mdb"), [&] {
            // The engine may sync more than once; after the first look, later syncs pass without
            // waiting.
            if (looked) return;
            // A QTimer may be started only from its own thread, so the engine's thread posts the
            // call to this one. It takes effect only if events are handled while the compaction
            // runs.
            QMetaObject::invokeMethod(&look, qOverload<>(&QTimer::start), Qt::QueuedConnection);
            // With the limit of ten seconds, a window that handles no events makes the check of
            // looked fail instead of hanging the test.
            QDeadlineTimer deadline(10000);
            while (!looked && !deadline.hasExpired()) QThread::msleep(5);
        });
        Prompts::queue(QMessageBox::Ok);
        QVERIFY(c.compact());
        look.stop();
        QVERIFY(looked);
        QVERIFY(progressShown);
        QVERIFY(busyCursor);
        QVERIFY(!QApplication::overrideCursor());
        // findChild also finds hidden children, so this requires the dialog to be gone, not merely
        // closed.
        QVERIFY(!window_.findChild<QProgressDialog*>(QStringLiteral("compactProgress")));
        QVERIFY(QFileInfo(f.db()).size() < before);
        QCOMPARE(Prompts::shown(), QStringList{notice(QStringLiteral("数据压缩优化完成"))});
    }

    void failedCompactionShowsWhyAndNoNotice() {
        ScriptedPrompts prompts;
        Folder f;
        const QByteArray before = f.bytes();
        MaintenanceCommands c(*f.file, &window_, {});
        Prompts::queue(QMessageBox::Ok);
        {
            // The disk fills up while the engine writes the compact copy.
            EngineFaults engine;
            // The fault lasts as long as engine does, so the block ends it before the checks below
            // read the file again.
            engine.failWrites(QStringLiteral("db_temp.mdb"), SQLITE_FULL);
            QVERIFY(!c.compact());
        }
        // The error box alone: compaction opens no file dialog and asks nothing first, and a
        // failed run must not add its notice.
        QCOMPARE(Prompts::shown().size(), 1);
        QVERIFY(errorShown());
        // The user reads the program's sentences; the engine's English is only the detail line.
        const QString shown = Prompts::shown().first();
        QVERIFY2(shown.contains(QStringLiteral("压缩没有完成")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("磁盘已满，数据无法写入")), qPrintable(shown));
        QVERIFY2(!shown.section(QStringLiteral("详细信息："), 0, 0).contains(QStringLiteral("disk is full")),
                 qPrintable(shown));
        QCOMPARE(f.bytes(), before);
        QCOMPARE(f.workers().size(), 3);
        QCOMPARE(f.strays(), QStringList());
    }
};

// The application object is created before the test object, which matters because window_ is a
// member and a QWidget cannot be built without a QApplication.
QTEST_MAIN(TestMaintenanceCommands)
#include "test_maintenance_commands.moc"

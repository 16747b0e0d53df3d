/*
 * Clicks through roster import, roster export, the first-start guides and the demo window on a
 * real main window, then reads the outcome from the widgets, the database and the disk. Every test
 * builds its own EmptyFixture, so none depends on another. File names and box answers go into the
 * Prompts queue before the click that asks for them. Rows written straight to the database are
 * announced with note() inside the same transaction when open windows have to follow the change.
 */
#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "staff/job_type_dialog.h"
#include "staff/roster_import_dialog.h"
#include "staff/staff_page.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "support/test_support.h"
#include "ui/first_start.h"
#include "ui/prompts.h"

namespace {

// A main window over a new, empty db.mdb, with scripted boxes.
struct EmptyFixture {
    // Members are built top to bottom and destroyed in reverse: the window needs dir for its path,
    // and it is gone before dir removes the folder.
    ScriptedPrompts sp;
    QTemporaryDir dir;
    MainWindow w{dir.filePath(QStringLiteral("db.mdb"))};
    EmptyFixture() { QVERIFY(showActive(&w)); }
    int workers() { return w.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(); }
    // Gives null when the click brought up no visible dialog, so a caller has to check the result
    // before using it.
    RosterImportDialog* openImport() {
        QTest::mouseClick(child<QPushButton>(&w, "btnImportWorkers"), Qt::LeftButton);
        auto* dialog = child<RosterImportDialog>(&w, "FormImport");
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
};

FirstStartGuide* guide(QWidget* w, const char* name) {
    return child<FirstStartGuide>(w, name);
}

}  // namespace

class TestRosterImportDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupTestApplication(); }

    void showsTheRowsThenImportsAllOrNothing() {
        EmptyFixture f;
        RosterImportDialog* dialog = f.openImport();
        QVERIFY(dialog);
        auto* rowsShown = child<QTableWidget>(dialog, "lvImport");
        auto* importButton = child<QPushButton>(dialog, "btnImportOk");
        // No table is loaded yet, so there is nothing to import.
        QVERIFY(!importButton->isEnabled());

        // A LibreOffice file with one price that is no number: every row shown, that one marked, no import.
        Prompts::queueFileName(QStringLiteral(ROSTER_TABLES "/roster_bad.xlsx"));
        QTest::mouseClick(child<QPushButton>(dialog, "btnOpenFile"), Qt::LeftButton);
        QCOMPARE(rowsShown->rowCount(), 200);
        QCOMPARE(rowsShown->item(136, RosterImportDialog::ColLine)->text(), QStringLiteral("138"));
        // One row can carry two remarks. The price stops the import, while the new job type is
        // just a notice; row 0 has the notice alone.
        QCOMPARE(rowsShown->item(136, RosterImportDialog::ColCheck)->text(),
                 QStringLiteral("单价“一块二”不是数字；将新建工种“裁剪”"));
        QCOMPARE(rowsShown->item(0, RosterImportDialog::ColCheck)->text(),
                 QStringLiteral("将新建工种“车工”"));
        QVERIFY(child<QLabel>(dialog, "lblImportSummary")->text().contains(QStringLiteral("1 行有问题")));
        // The methods and prices stay visible, with the reason they are not kept.
        QCOMPARE(rowsShown->item(0, RosterImportDialog::ColPrice)->text(), QStringLiteral("0.35"));
        QVERIFY(child<QLabel>(dialog, "lblMethodNote")->isVisible());
        QVERIFY(!importButton->isEnabled());
        // One bad row holds back the other 199 too.
        QCOMPARE(f.workers(), 0);

        // The same dialog takes a second file; the button coming on shows that the verdict on the
        // first one no longer counts.
        Prompts::queueFileName(QStringLiteral(ROSTER_TABLES "/roster_200.xlsx"));
        QTest::mouseClick(child<QPushButton>(dialog, "btnOpenFile"), Qt::LeftButton);
        QVERIFY(importButton->isEnabled());
        QTest::mouseClick(importButton, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        // The result is checked in the table, in the staff page's own list and in the status line.
        // The guide goes because the roster is no longer empty.
        QCOMPARE(f.workers(), 200);
        QCOMPARE(f.w.findChild<StaffPage*>()->workerCount(), 200);
        QCOMPARE(f.w.statusText(), QStringLiteral("已导入员工200人。"));
        QVERIFY(!guide(&f.w, "pnlFirstStaff")->isVisible());
    }

    void importsATablePastedFromASpreadsheet() {
        EmptyFixture f;
        // Written before the dialog opens, so the paste below contains a name that the roster
        // already has.
        f.w.db().exec(QStringLiteral("INSERT INTO worker VALUES (1, '张三', 0)"));
        RosterImportDialog* dialog = f.openImport();
        QVERIFY(dialog);
        // Tabs part the cells and the first line names the columns. 张三 has an empty job type cell,
        // which counts as unclassified and not as an error.
        QGuiApplication::clipboard()->setText(QStringLiteral("姓名\t工种\n李四\t车工\n张三\t\n"));
        QTest::mouseClick(child<QPushButton>(dialog, "btnPaste"), Qt::LeftButton);
        auto* rowsShown = child<QTableWidget>(dialog, "lvImport");
        QCOMPARE(rowsShown->rowCount(), 2);
        QCOMPARE(rowsShown->item(1, RosterImportDialog::ColCheck)->text(), QStringLiteral("名单中已有此人"));
        // The pasted table has no method or price column, so there are no values whose loss the
        // note would have to explain.
        QVERIFY(!child<QLabel>(dialog, "lblMethodNote")->isVisible());
        // 李四 could go in, but the row for 张三 blocks the whole table.
        QVERIFY(!child<QPushButton>(dialog, "btnImportOk")->isEnabled());

        // 张三 is deleted meanwhile: the table is checked again at once.
        f.w.db().transaction([&] {
            f.w.db().exec(QStringLiteral("DELETE FROM worker"));
            // The dialog learns of the deleted worker 1 from this note, without a click or a
            // second paste.
            f.w.db().note(RosterChange{{1}});
        });
        // An empty check text means that the row can go in as it is.
        QCOMPARE(rowsShown->item(1, RosterImportDialog::ColCheck)->text(), QString());
        QTest::mouseClick(child<QPushButton>(dialog, "btnImportOk"), Qt::LeftButton);
        // The database had no job type, so importing 李四 creates 车工 with id 1; 张三 without a job
        // type gets 0. group_concat joins with a comma by default.
        QCOMPARE(
            f.w.db()
                .scalar(QStringLiteral("SELECT group_concat(name_worker || ':' || class_worker) FROM worker"))
                .toString(),
            QStringLiteral("李四:1,张三:0"));
    }

    void exportsTheRosterAsASpreadsheet() {
        EmptyFixture f;
        f.w.db().transaction([&] {
            f.w.db().exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工')"));
            // 王伟 has a job type and, below, a salary row; the other worker has neither. So one
            // exported row is full and the other leaves three cells empty.
            f.w.db().exec(QStringLiteral("INSERT INTO worker VALUES (1, '王伟', 1), (2, '=1+1', 0)"));
            f.w.db().exec(QStringLiteral(
                "INSERT INTO salary VALUES (20240102, 1, '计件', 0.35, 100, 35, '2024-01-02')"));
            f.w.db().note(RosterChange{{1, 2}});
        });
        // Given without a suffix: the export adds .xlsx, and the reader below opens the path with
        // it.
        const QString path = f.dir.filePath(QStringLiteral("名单"));
        Prompts::queueFileName(path);
        QTest::mouseClick(child<QPushButton>(&f.w, "btnExportWorkers"), Qt::LeftButton);
        // Read back by a reader of its own: the price a number, a name that looks like a formula a text.
        QProcess python;
        // argv[1] is the path passed after the script. repr() puts quotes round a text, so the
        // bare 0.35 comes from a number cell; an empty cell prints as None.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import openpyxl,sys\n"
                                     "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                     "for r in ws.iter_rows(values_only=True): print(repr(r))"),
                      path + QStringLiteral(".xlsx")});
        // False on a timeout and also when the interpreter cannot start, so either ends the test
        // here.
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("('姓名', '工种', '计费方式', '单价')"),
                              QStringLiteral("('王伟', '车工', '计件', 0.35)"),
                              QStringLiteral("('=1+1', None, None, None)")}));
        QVERIFY(f.w.statusText().startsWith(QStringLiteral("已导出员工2人到")));

        // A second export to the same name asks first; No leaves the file as it was.
        const QDateTime written = QFileInfo(path + QStringLiteral(".xlsx")).lastModified();
        // Two queue entries serve one click: first the file name, this time with its suffix, then
        // the answer to the question about overwriting.
        Prompts::queueFileName(path + QStringLiteral(".xlsx"));
        Prompts::queue(QMessageBox::No);
        QTest::mouseClick(child<QPushButton>(&f.w, "btnExportWorkers"), Qt::LeftButton);
        QCOMPARE(QFileInfo(path + QStringLiteral(".xlsx")).lastModified(), written);
    }

    void everyPageGuidesAFirstStart() {
        EmptyFixture f;
        // The pointer is kept, since this same guide has to change its text and then hide as the
        // roster fills up.
        FirstStartGuide* staff = guide(&f.w, "pnlFirstStaff");
        QVERIFY(staff->isVisible());
        QVERIFY(child<QLabel>(staff, "lblFirstStart")->text().contains(QStringLiteral("先在“工种设置”")));
        f.w.showDailyPage();
        QVERIFY(guide(&f.w, "pnlFirstDaily")->isVisible());
        f.w.showSettlePage();
        FirstStartGuide* settle = guide(&f.w, "pnlFirstSettle");
        QVERIFY(settle->isVisible());

        // Its buttons lead to the staff page and the dialog there.
        QTest::mouseClick(child<QPushButton>(settle, "btnFirstJobTypes"), Qt::LeftButton);
        QCOMPARE(shownPage(&f.w), QStringLiteral("Staff"));
        auto* jobTypes = child<JobTypeDialog>(&f.w, "FmSetClass");
        QVERIFY(jobTypes->isVisible());
        // Closed without adding anything; the job type comes from the database below.
        jobTypes->reject();

        // With job types it says the next step; with a worker it goes.
        f.w.db().transaction([&] {
            f.w.db().exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工')"));
            // An empty id list with the flag set: the job types changed and no worker did.
            f.w.db().note(RosterChange{{}, true});
        });
        QVERIFY(child<QLabel>(staff, "lblFirstStart")->text().contains(QStringLiteral("已有 1 个工种")));
        f.w.db().transaction([&] {
            f.w.db().exec(QStringLiteral("INSERT INTO worker VALUES (1, '王伟', 1)"));
            f.w.db().note(RosterChange{{1}});
        });
        // One worker is enough to end the first start on all three pages.
        QVERIFY(!staff->isVisible());
        QVERIFY(!settle->isVisible() && !guide(&f.w, "pnlFirstDaily")->isVisible());
    }

    void demoOpensInAFileOfItsOwn() {
        EmptyFixture f;
        QTest::mouseClick(child<QPushButton>(guide(&f.w, "pnlFirstStaff"), "btnFirstDemo"), Qt::LeftButton);
        MainWindow* demo = nullptr;
        // The click hands nothing back, so the demo window is looked for among the top-level
        // widgets: a MainWindow other than the fixture's own.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<MainWindow*>(top); m && m != &f.w) demo = m;
        QVERIFY(demo);
        // Taken now, because the folder is looked for after the demo window has been closed.
        const QString demoFolder = QFileInfo(demo->file().path()).absolutePath();
        QVERIFY(demo->windowTitle().contains(QStringLiteral("演示数据")));
        QVERIFY(demoFolder != f.dir.path());
        QVERIFY(demo->findChild<StaffPage*>()->workerCount() >= 30);
        QVERIFY(!guide(demo, "pnlFirstStaff")->isVisible());
        // The user's own file stays as it was, and the demo goes with its window.
        QCOMPARE(f.workers(), 0);
        // Exactly one file: the demo left neither a copy nor a journal in the user's folder.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("db.mdb")});
        demo->close();
        // Polls while events are handled, as the folder need not be gone at the moment close()
        // returns.
        QTRY_VERIFY(!QFileInfo::exists(demoFolder));
    }
};

// The class is declared in a .cpp, so its moc file has to be included after it.
QTEST_MAIN(TestRosterImportDialog)
#include "test_roster_import_dialog.moc"

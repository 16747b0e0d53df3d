// The settlement page driven through its tree, dates, search and selection in the main window.
#include <QtTest>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/main_window.h"
#include "settle/report_list.h"
#include "settle/settle_page.h"
#include "store/database.h"
#include "support/test_support.h"
#include "ui/colors.h"
#include "ui/job_type_tree.h"
#include "ui/prompts.h"

namespace {

// Two job types, four workers (one unclassified), wages and records of March 2024 and one day after it.
void fill(Database& db) {
    db.transaction([&db] {
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工'), (2, '包装')"));
        // 张三 is the beginning of 张三丰, which gives the search two hits with another worker between
        // them. Class 0 has no row in worker_class, so 张三丰 falls under 未分类.
        db.exec(
            QStringLiteral("INSERT INTO worker VALUES (1, '张三', 1), (2, '李四', 2), (3, '张三丰', 0),"
                           " (4, '王五', 1)"));
        // Worker 1 has wages on both ends of March, which shows whether the period includes its
        // first and last day. The only row of 王五 is on April 1, so his cells stay empty until the
        // end date moves.
        db.exec(
            QStringLiteral("INSERT INTO salary VALUES (20240301, 1, '计件', 3, 10, 30, '2024-03-01'),"
                           " (20240331, 1, '月固定工资', 0, 0, 50, '2024-03-31'),"
                           " (20240315, 2, '计件', 2, 4, 8, '2024-03-15'),"
                           " (20240401, 4, '计件', 1, 1, 7, '2024-04-01')"));
        db.exec(QStringLiteral(
            "INSERT INTO JK VALUES (1, 1, 10, '2024-03-01', '全勤'), (2, 1, 2.5, '2024-03-31', ''),"
            " (3, 1, -3, '2024-03-15', '迟到'), (4, 3, 6, '2024-03-20', '')"));
        noteSeeded(db);
    });
}

// Members are destroyed in reverse order, so the window, and the database it holds, is gone before
// the temporary directory is removed. Keep dir declared above w.
struct SettleWindow {
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> w;
    SettlePage* p = nullptr;

    // The order matters: the window opens the database, the rows go in, the range is set to March,
    // and only then does the click enter the page. The list's first load thus finds the rows and
    // the period in place.
    SettleWindow() {
        w = std::make_unique<MainWindow>(dir.filePath(QStringLiteral("db.mdb")));
        fill(w->db());
        p = w->findChild<SettlePage*>();
        p->setInitialRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
        QVERIFY(showActive(w.get()));
        QTest::mouseClick(child<QWidget>(w.get(), "SpeedButton3"), Qt::LeftButton);
    }

    // Column 0 holds the id together with the row's picture, so the names are in column 1.
    QStringList names() const {
        QStringList out;
        for (int r = 0; r < child<ReportList>(w.get(), "lv3")->rowCount(); ++r)
            out << child<ReportList>(w.get(), "lv3")->text(r, 1);
        return out;
    }
    QStringList row(ReportList* list, int r) const {
        QStringList out;
        for (int c = 0; c < list->columnCount(); ++c) out << list->text(r, c);
        return out;
    }
    // The click goes to the viewport at the item's place, as a user's would, so the node has to be
    // visible: a hidden item has an empty rectangle. Of several nodes with the same caption the
    // last one found is clicked.
    void clickNode(const QString& caption) {
        const QList<QTreeWidgetItem*> found =
            child<JobTypeTree>(w.get(), "tv2")->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        QTest::mouseClick(child<JobTypeTree>(w.get(), "tv2")->viewport(), Qt::LeftButton, {},
                          child<JobTypeTree>(w.get(), "tv2")->visualItemRect(found.last()).center());
    }
    void clickRow(int r) {
        QTest::mouseClick(child<ReportList>(w.get(), "lv3")->viewport(), Qt::LeftButton, {},
                          child<ReportList>(w.get(), "lv3")
                              ->visualRect(child<ReportList>(w.get(), "lv3")->model()->index(r, 1))
                              .center());
    }
    // The workers a pay sheet of the list is made for, in order, as 导出 / 打印 hands them on. The
    // window's preview is left out: the page's part ends with the request.
    QVector<int> sheetWorkerIds() {
        // The window stays disconnected afterwards, so in this SettleWindow later clicks on the
        // button no longer reach its preview.
        QObject::disconnect(p, &SettlePage::paySheetRequested, w.get(), nullptr);
        QVector<int> ids;
        // Tells a request without rows, which gives an empty vector, from no request at all, which
        // gives -1.
        bool asked = false;
        // The lambda refers to locals of this method and has no context object to end the
        // connection, so it must be disconnected before the method returns.
        const auto c =
            QObject::connect(p, &SettlePage::paySheetRequested, [&](const settle::PaySheetRequest& r) {
                asked = true;
                for (const settle::SettlementRow& row : r.rows) ids << row.workerId;
            });
        QTest::mouseClick(child<QPushButton>(w.get(), "btnPr1"), Qt::LeftButton);
        QObject::disconnect(c);
        if (!asked) ids << -1;
        return ids;
    }
    // Aims 4 pixels above the viewport's bottom edge, which is empty only while the rows don't
    // fill the list.
    void clickBelowRows() {
        QTest::mouseClick(child<ReportList>(w.get(), "lv3")->viewport(), Qt::LeftButton, {},
                          QPoint(20, child<ReportList>(w.get(), "lv3")->viewport()->height() - 4));
    }
};

}  // namespace

class TestSettlePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupTestApplication(); }

    // 结账 asks with the period's last day and closes through it; 反结账 opens from the first day only
    // with a reason typed, and a cancelled reason changes nothing.
    void closingAsksWithTheDateAndReopeningWantsAReason() {
        ScriptedPrompts sp;
        SettleWindow t;
        // Reads the stored state and not the label. The maximum over no rows is NULL, which
        // becomes an empty string here and means that nothing is closed.
        auto closedThrough = [&] {
            return t.w->db().scalar(QStringLiteral("SELECT max(closed_through) FROM closing")).toString();
        };
        // The answer has to be queued before the click, because the question is asked while the
        // click is being handled.
        Prompts::queue(QMessageBox::No);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnCloseBooks"), Qt::LeftButton);
        QVERIFY(Prompts::shown().last().contains(QStringLiteral("是否结账到 2024/3/31？")));
        QCOMPARE(closedThrough(), QString());
        Prompts::queue(QMessageBox::Yes);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnCloseBooks"), Qt::LeftButton);
        // The table keeps the date in its padded form, 2024-03-31, while the prompt and the label
        // show 2024/3/31.
        QCOMPARE(closedThrough(), QStringLiteral("2024-03-31"));
        QCOMPARE(child<QLabel>(t.w.get(), "lblClosedThrough")->text(), QStringLiteral("已结账到 2024/3/31"));

        Prompts::queueText(QString());  // cancelled
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnReopenBooks"), Qt::LeftButton);
        QCOMPARE(closedThrough(), QStringLiteral("2024-03-31"));
        Prompts::queueText(QStringLiteral("三月的计件单价录错"));
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnReopenBooks"), Qt::LeftButton);
        QVERIFY(Prompts::shown().last().startsWith(QStringLiteral("text|反结账：从 2024/3/1 起")));
        // Reopening from March 1 leaves the books closed through the day before, February 29 in
        // this leap year. As closedThrough takes the maximum, a remaining entry for March 31 would
        // still show up here.
        QCOMPARE(closedThrough(), QStringLiteral("2024-02-29"));
        // The highest rowid comes first, so this is the newest log entry: the typed reason must be
        // what was logged last.
        QCOMPARE(t.w->db().scalar(QStringLiteral("SELECT new_value FROM change_log ORDER BY rowid DESC")).toString(),
                 QStringLiteral("三月的计件单价录错"));
    }

    void enteringListsAllWorkers() {
        ScriptedPrompts sp;
        SettleWindow page;
        QTreeWidgetItem* top = child<JobTypeTree>(page.w.get(), "tv2")->topLevelItem(0);
        QCOMPARE(top->text(0), QStringLiteral("全部工种"));
        QStringList children;
        for (int i = 0; i < top->childCount(); ++i) children << top->child(i)->text(0);
        QCOMPARE(children, (QStringList{"车工", "包装", "未分类"}));
        QCOMPARE(child<JobTypeTree>(page.w.get(), "tv2")->currentItem(), top);

        // The wages are 30 + 50 = 80 and the rewards 10 + 2.5 = 12.5. The penalty is already
        // negative and is added: 80 + 12.5 - 3 = 89.5. The empty cell before the net pay is for
        // advances.
        QCOMPARE(page.row(child<ReportList>(page.w.get(), "lv3"), 0),
                 (QStringList{"1", "张三", "10", "80", "12.5", "-3", "", "89.5"}));
        QCOMPARE(page.row(child<ReportList>(page.w.get(), "lv3"), 1),
                 (QStringList{"2", "李四", "4", "8", "", "", "", "8"}));
        QCOMPARE(page.row(child<ReportList>(page.w.get(), "lv3"), 2),
                 (QStringList{"3", "张三丰", "", "", "6", "", "", "6"}));
        // A worker without rows in the period is still listed, with empty cells instead of zeros.
        QCOMPARE(page.row(child<ReportList>(page.w.get(), "lv3"), 3),
                 (QStringList{"4", "王五", "", "", "", "", "", ""}));
        // 89.5 + 8 + 6 = 103.5, shown with two decimals although the cells drop trailing zeros.
        QCOMPARE(child<QLabel>(page.w.get(), "lblHe1")->text(), QStringLiteral("实发合计:103.50"));
        QCOMPARE(page.sheetWorkerIds(), QVector<int>({1, 2, 3, 4}));
        QCOMPARE(child<QLabel>(page.w.get(), "lblMxName")->text(), QStringLiteral("个人明细表"));
        // This button needs a selected worker, while btnPr1 below works on the whole list and is
        // enabled without a selection.
        QVERIFY(!child<QPushButton>(page.w.get(), "btnPr2")->isEnabled());
        QVERIFY(child<QPushButton>(page.w.get(), "btnPr1")->isEnabled());
        QVERIFY(!page.w->progressBar()->isVisible());
        QVERIFY(!QApplication::overrideCursor());
    }

    void treeAndDatesReload() {
        ScriptedPrompts sp;
        SettleWindow page;
        page.clickNode(QStringLiteral("车工"));
        QCOMPARE(page.names(), (QStringList{"张三", "王五"}));
        QCOMPARE(page.sheetWorkerIds(), QVector<int>({1, 4}));
        QCOMPARE(child<QLabel>(page.w.get(), "lblHe1")->text(), QStringLiteral("实发合计:89.50"));

        page.clickRow(0);
        // Two wage lines and three records of March.
        QCOMPARE(child<ReportList>(page.w.get(), "lv4")->rowCount(), 5);
        page.clickNode(QStringLiteral("未分类"));
        QCOMPARE(page.names(), QStringList{"张三丰"});
        // The new list drops the selection: the detail goes back to its no-worker state, emptied.
        QCOMPARE(child<QLabel>(page.w.get(), "lblMxName")->text(), QStringLiteral("个人明细表"));
        QVERIFY(!child<QPushButton>(page.w.get(), "btnPr2")->isEnabled());
        QCOMPARE(child<ReportList>(page.w.get(), "lv4")->rowCount(), 0);

        // Every visit starts again from all workers.
        QTest::mouseClick(child<QWidget>(page.w.get(), "SpeedButton1"), Qt::LeftButton);
        QTest::mouseClick(child<QWidget>(page.w.get(), "SpeedButton3"), Qt::LeftButton);
        QCOMPARE(child<JobTypeTree>(page.w.get(), "tv2")->currentItem()->text(0), QStringLiteral("全部工种"));
        QCOMPARE(page.names().size(), 4);

        child<QDateEdit>(page.w.get(), "dtp3")->setDate(QDate(2024, 4, 1));
        QCOMPARE(page.row(child<ReportList>(page.w.get(), "lv3"), 3),
                 (QStringList{"4", "王五", "1", "7", "", "", "", "7"}));
        // A start after the end is no error: every sum is empty.
        child<QDateEdit>(page.w.get(), "dtp2")->setDate(QDate(2024, 4, 2));
        QCOMPARE(page.names().size(), 4);
        // The first two cells, id and name, are skipped; the rest joined together must be empty.
        for (int r = 0; r < 4; ++r)
            QCOMPARE(page.row(child<ReportList>(page.w.get(), "lv3"), r).mid(2).join(QString()), QString());
        QCOMPARE(child<QLabel>(page.w.get(), "lblHe1")->text(), QStringLiteral("实发合计:0.00"));
    }

    // The end date typed whole with the year selected: April 1 is taken, and the list reloads once.
    void aTypedEndDateIsTakenWhole() {
        ScriptedPrompts sp;
        SettleWindow page;
        auto* end = child<QDateEdit>(page.w.get(), "dtp3");
        end->setFocus();
        end->setSelectedSection(QDateTimeEdit::YearSection);
        // Counts the changes from here on. A change for each key would reload the list for
        // half-typed dates, so none may come before Return, and then exactly one.
        QSignalSpy changes(end, &QDateEdit::dateChanged);
        for (QChar c : QStringLiteral("2024-4-1")) QTest::keyClick(end, c.toLatin1());
        QCOMPARE(changes.count(), 0);
        QTest::keyClick(end, Qt::Key_Return);
        QCOMPARE(end->date(), QDate(2024, 4, 1));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(page.row(child<ReportList>(page.w.get(), "lv3"), 3),
                 (QStringList{"4", "王五", "1", "7", "", "", "", "7"}));
    }

    void selectionDrivesDetail() {
        ScriptedPrompts sp;
        SettleWindow page;
        SettlePage* p = page.p;
        page.clickRow(0);
        QCOMPARE(child<QLabel>(page.w.get(), "lblMxName")->text(), QStringLiteral("张三明细表"));
        QVERIFY(child<QPushButton>(page.w.get(), "btnPr2")->isEnabled());
        // The wage lines come first in order of date, then the records in order of their own
        // dates. That is why March 1 appears again in row 2, after March 31.
        QCOMPARE(page.row(child<ReportList>(page.w.get(), "lv4"), 0),
                 (QStringList{"2024/3/1", "计件", "10", "30", "", ""}));
        QCOMPARE(page.row(child<ReportList>(page.w.get(), "lv4"), 1),
                 (QStringList{"2024/3/31", "月固定工资", "", "50", "", ""}));
        QCOMPARE(page.row(child<ReportList>(page.w.get(), "lv4"), 2),
                 (QStringList{"2024/3/1", "奖励", "", "10", "", "全勤"}));
        QCOMPARE(page.row(child<ReportList>(page.w.get(), "lv4"), 4),
                 (QStringList{"2024/3/31", "奖励", "", "2.5", "", ""}));
        QCOMPARE(p->pressedRow(), 0);
        // The selected row shows the arrow, the others the person.
        auto picture = [&page](int r) {
            return child<ReportList>(page.w.get(), "lv3")->item(r, 0)->icon().pixmap(16, 20).toImage();
        };
        QVERIFY(picture(0) != picture(1));
        QCOMPARE(picture(1), picture(3));

        page.clickRow(2);
        QCOMPARE(child<QLabel>(page.w.get(), "lblMxName")->text(), QStringLiteral("张三丰明细表"));
        QCOMPARE(child<ReportList>(page.w.get(), "lv4")->rowCount(), 1);
        QCOMPARE(picture(0), picture(1));
        QVERIFY(picture(2) != picture(1));
        // Clicking beside the rows drops the selection; the last worker's lines stay until the next load.
        page.clickBelowRows();
        QCOMPARE(child<ReportList>(page.w.get(), "lv3")->selectedRow(), -1);
        QCOMPARE(child<QLabel>(page.w.get(), "lblMxName")->text(), QStringLiteral("个人明细表"));
        QVERIFY(!child<QPushButton>(page.w.get(), "btnPr2")->isEnabled());
        QCOMPARE(child<ReportList>(page.w.get(), "lv4")->rowCount(), 1);
        QCOMPARE(p->pressedRow(), -1);

        page.clickRow(1);
        QCOMPARE(p->pressedRow(), 1);
        // A new start date reloads the list, and the reload drops the selection, which pressedRow
        // must follow.
        child<QDateEdit>(page.w.get(), "dtp2")->setDate(QDate(2024, 3, 2));
        QCOMPARE(p->pressedRow(), -1);
    }

    void searchFindsNextAndWraps() {
        ScriptedPrompts sp;
        SettleWindow page;
        auto* box = child<QLineEdit>(page.w.get(), "edtSearch3");
        auto* searchButton = child<QPushButton>(page.w.get(), "btnSearch3");
        auto* list = child<ReportList>(page.w.get(), "lv3");
        box->setFocus();
        box->setText(QStringLiteral("张三"));  // QTest types Latin-1 only
        QStringList found;
        // Each Return goes on from the selected row: 张三 in row 0, 张三丰 in row 2, then past the end
        // and back to row 0.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(box, Qt::Key_Return);
            found << QString::number(list->selectedRow());
        }
        QCOMPARE(found, (QStringList{"0", "2", "0"}));
        // The focus stays in the box, otherwise the next Return of the loop would not search
        // again.
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(child<QLabel>(page.w.get(), "lblMxName")->text(), QStringLiteral("张三明细表"));

        box->setText(QStringLiteral("赵"));
        QTest::mouseClick(searchButton, Qt::LeftButton);
        QCOMPARE(list->selectedRow(), 0);
        // An empty text is contained in every name, so a plain substring search would move on to
        // row 1. The selection has to stay.
        box->clear();
        QTest::mouseClick(searchButton, Qt::LeftButton);
        QCOMPARE(list->selectedRow(), 0);
    }

    void rowColours() {
        ScriptedPrompts sp;
        SettleWindow page;
        ReportList* totals = child<ReportList>(page.w.get(), "lv3");
        // Row 2 would be white if it weren't selected, so the selection's colour can't be mistaken
        // for the striping.
        page.clickRow(2);
        child<QLineEdit>(page.w.get(), "edtSearch3")
            ->setFocus();  // the selection keeps its colour without the focus
        // Lets the pending repaints run before the picture is taken.
        QApplication::processEvents();
        const QImage shot = totals->viewport()->grab().toImage();
        auto colourOf = [&](int r) {
            // The left edge of the right-aligned 工作量 cell holds no text.
            const QRect cell = totals->visualRect(totals->model()->index(r, 2));
            return QColor(shot.pixel(cell.left() + 3, cell.center().y()));
        };
        QCOMPARE(colourOf(0), QColor(Qt::white));
        QCOMPARE(colourOf(1), colors::oddRow());
        QCOMPARE(colourOf(2), colors::inactiveCaption());
        QCOMPARE(colourOf(3), colors::oddRow());
    }

    void failedLoadPutsCursorAndProgressBack() {
        ScriptedPrompts sp;
        SettleWindow page;
        // Without the table the next load fails in its statement for rewards and penalties. The
        // window itself is already open and has loaded once, so there are old rows to get rid of.
        page.w->db().exec(QStringLiteral("DROP TABLE JK"));
        Prompts::queue(QMessageBox::Ok);
        child<QDateEdit>(page.w.get(), "dtp3")->setDate(QDate(2024, 3, 30));
        QCOMPARE(Prompts::shown().size(), 1);
        QVERIFY2(Prompts::shown().first().contains(QStringLiteral("JK")),
                 qPrintable(Prompts::shown().first()));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!page.w->progressBar()->isVisible());
        QCOMPARE(child<ReportList>(page.w.get(), "lv3")->rowCount(), 0);
        // After a failure the label shows no sum at all, which differs from the 0.00 of a period
        // without wages.
        QCOMPARE(child<QLabel>(page.w.get(), "lblHe1")->text(), QStringLiteral("合计:"));
        // No sheet is made of the rows the list showed before the failure.
        QCOMPARE(page.sheetWorkerIds(), QVector<int>());
    }
};

QTEST_MAIN(TestSettlePage)
#include "test_settle_page.moc"

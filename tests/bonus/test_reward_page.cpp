// The reward/penalty list, its buttons and its dialog on the daily entry page, driven by clicks and keys
// in the main window.
#include <QAccessible>
#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "app/main_window.h"
#include "bonus/reward_dialog.h"
#include "bonus/reward_list.h"
#include "bonus/reward_panel.h"
#include "daily/daily_page.h"
#include "daily/day_fixture.h"
#include "daily/day_list.h"
#include "settle/report_list.h"
#include "settle/settle_page.h"
#include "store/database.h"
#include "support/test_support.h"
#include "ui/colors.h"
#include "ui/prompts.h"

namespace {

// The day fixture on 2024-03-05 (rows 0 李萍, 1 王芳, 2 张伟, 3 赵敏, 4 周强, workers 1 to 5) with records of
// several dates: 李萍 two, 王芳 one, 张伟 none.
struct Window {
    // Declared before w on purpose: members are destroyed in reverse order, so the window goes
    // before the directory that holds its database file is removed.
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> w;
    // These four are borrowed from the window and must not be used once w is gone. They are
    // fetched once in the constructor and stay the same widgets through a test.
    DailyPage* page = nullptr;
    RewardPanel* panel = nullptr;
    RewardList* list = nullptr;
    RewardDialog* dialog = nullptr;

    Window() {
        w = std::make_unique<MainWindow>(dir.filePath(QStringLiteral("db.mdb")));
        // The fixture goes in first, since the records below name its workers 1 and 2.
        fillDayFixture(w->db());
        // Keys 1, 2 and 4 leave a gap at 3, which penaltyForSeveralWorkers relies on. One amount
        // is negative with an empty explanation and an earlier year, so that kind, date and blank
        // text all get a row of their own.
        w->db().exec(
            QStringLiteral("INSERT INTO JK VALUES (1, 1, 10, '2024-03-01', '全勤'),"
                           " (2, 2, -20, '2024-03-05', '迟到'), (4, 1, -5.5, '2023-12-31', '')"));
        page = w->findChild<DailyPage*>();
        panel = child<RewardPanel>(w.get(), "pnlJK");
        list = child<RewardList>(panel, "lv1");
        dialog = panel->dialog();
        // A fixed day keeps the tests independent of the clock; it is also the date that records
        // added through the dialog carry, 2024-03-05.
        page->setInitialDate(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        // All of March 2024: a record added on the 5th falls inside the range, the one of
        // 2023-12-31 outside.
        w->findChild<SettlePage*>()->setInitialRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
        w->show();
        w->activateWindow();
        // Only a warning, because a QVERIFY here would return from the constructor and the test
        // would run on. The focus checks further down need an active window, so this line in the
        // log explains their failure.
        if (!QTest::qWaitForWindowActive(w.get())) qWarning("window not active");
        // Brings up the daily page; the helpers below click at positions inside its lists, so it
        // has to be showing.
        QTest::mouseClick(child<QWidget>(w.get(), "SpeedButton2"), Qt::LeftButton);
    }

    // A click on a day-list row; with Ctrl it is added to the selection.
    void clickDay(int row, Qt::KeyboardModifiers mods = {}) const {
        // Item views take their mouse events on the viewport, and visualRect gives viewport
        // coordinates, so the click goes there and not to the view itself.
        DayList* days = child<DayList>(w.get(), "lv2");
        QTest::mouseClick(days->viewport(), Qt::LeftButton, mods,
                          days->visualRect(days->model()->index(row, DayList::ColName)).center());
    }
    // The kind column serves as the target because the name column is 0 pixels wide while one
    // worker is selected and would have no area to click.
    QRect rowRect(int row) const { return list->visualRect(list->model()->index(row, RewardModel::ColKind)); }
    void clickRecord(int row, Qt::KeyboardModifiers mods = {}) const {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, rowRect(row).center());
    }
    // As the system delivers it: press and release, then the double click and its release.
    void doubleClickRecord(int row, Qt::KeyboardModifiers mods = {}) const {
        // The modifiers go with both steps. With Shift this first click already extends the
        // selection, so the double click then meets several selected rows.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, rowRect(row).center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, mods, rowRect(row).center());
    }
    // One string for each row, all columns in model order as name|kind|date|money|explanation. It
    // is the displayed text, so a date reads 2024/3/1 where stored() gives 2024-03-01, and the
    // name is there even when its column is hidden.
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < RewardModel::ColumnCount; ++c) cells << list->text(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Reads the table directly, past the list and its model, so a test can tell what was saved
    // from what is displayed. The order by key makes index 1 the record with key 2.
    QStringList stored() const {
        QStringList out;
        Query q = w->db().query(QStringLiteral("SELECT jkid, id, money, jkdate, expn FROM JK ORDER BY jkid"));
        while (q.next())
            out << QStringList{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)}.join(QLatin1Char('|'));
        return out;
    }
    // Compares all four buttons at once, in the order add reward, add penalty, edit, delete. The
    // tests expect adding to need a selected worker, editing exactly one selected record, and
    // deleting at least one.
    bool buttons(bool addJ, bool addK, bool edit, bool del) const {
        return child<QPushButton>(w.get(), "btnAddJ")->isEnabled() == addJ &&
               child<QPushButton>(w.get(), "btnAddK")->isEnabled() == addK &&
               child<QPushButton>(w.get(), "btnEdJK")->isEnabled() == edit &&
               child<QPushButton>(w.get(), "btnDelJK")->isEnabled() == del;
    }
    // The dialog shown over a disabled main window.
    bool dialogUp() const { return dialog->isVisible() && !w->isEnabled() && dialog->isEnabled(); }
    // Both halves matter: a hidden dialog over a window that is still disabled would leave the
    // user unable to go on.
    bool dialogDown() const { return dialog->isHidden() && w->isEnabled(); }
};

// ASCII characters go as real key clicks, so that a field's key filter sees them. Other characters
// have no key code of their own and are sent as an unknown key that carries the text; 迟到 becomes
// two such events.
void typeInto(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// An entry of Prompts::shown() is split at '|' and its second part must equal the text exactly.
// Any box shown so far counts, not just the latest.
bool errorShown(const QString& text) {
    for (const QString& box : Prompts::shown())
        if (box.section(QLatin1Char('|'), 1, 1) == text) return true;
    return false;
}

}  // namespace

// Each test builds its own ScriptedPrompts and then its own Window with a new database, so nothing
// stored by one test reaches the next. The prompts are declared first and therefore outlive the
// window.
class TestRewardPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupTestApplication(); }

    void listFollowsTheDaySelection() {
        ScriptedPrompts sp;
        Window t;
        QVERIFY(t.buttons(false, false, false, false));
        QCOMPARE(t.list->rowCount(), 0);

        // One worker: his records of every date, the name column hidden.
        t.clickDay(0);
        QVERIFY(t.buttons(true, true, false, false));
        // The kind comes from the sign of the amount: 10 is 奖励, -5.5 is 扣罚. The record of 王芳 stays
        // out, as she is not selected.
        QCOMPARE(t.rows(), (QStringList{"李萍|奖励|2024/3/1|10|全勤", "李萍|扣罚|2023/12/31|-5.5|"}));
        QCOMPARE(t.list->columnWidth(RewardModel::ColName), 0);
        QCOMPARE(t.list->columnWidth(RewardModel::ColKind), 70);
        QCOMPARE(t.list->columnWidth(RewardModel::ColDate), 100);
        QCOMPARE(t.list->columnWidth(RewardModel::ColMoney), 50);
        QCOMPARE(t.list->rowHeight(0), 20);

        // Two and three workers, one of them without records: 70 pixels, rows in table order.
        t.clickDay(1, Qt::ControlModifier);
        QCOMPARE(t.list->columnWidth(RewardModel::ColName), 70);
        // Rows are not grouped by worker: keys 1, 2 and 4 put the row of 王芳 between the two of 李萍.
        QCOMPARE(t.rows(), (QStringList{"李萍|奖励|2024/3/1|10|全勤", "王芳|扣罚|2024/3/5|-20|迟到",
                                        "李萍|扣罚|2023/12/31|-5.5|"}));
        // 张伟 adds a third worker but no row, so the count stays at 3.
        t.clickDay(2, Qt::ControlModifier);
        QCOMPARE(t.list->rowCount(), 3);

        // The buttons and the pictures follow the selection of the list.
        t.clickRecord(1);
        QVERIFY(t.buttons(true, true, true, true));
        auto picture = [&](int row) {
            return t.list->model()->index(row, RewardModel::ColName).data(RewardModel::PictureRole).toInt();
        };
        // At this point row 0 is unselected and row 1 selected. The picture is asked for on the
        // name column under its own role, apart from the displayed text.
        QCOMPARE(picture(0), 1);
        QCOMPARE(picture(1), 2);
        t.clickRecord(2, Qt::ControlModifier);
        // A second selected row turns editing off, since the dialog takes one record, while
        // deleting stays possible.
        QVERIFY(t.buttons(true, true, false, true));
        QCOMPARE(picture(2), 2);

        // Odd rows grey, selected rows on the inactive caption colour, whether focused or not.
        t.clickRecord(2);
        // Moves the focus away from the record list before the picture is taken, so row 2 is
        // painted as selected but unfocused.
        child<DayList>(t.w.get(), "lv2")->setFocus();
        // One grab serves all three colour checks, so they describe the same moment.
        const QImage shot = t.list->viewport()->grab().toImage();
        // Takes the pixel 3 left of the right edge of the kind cell at half height, to hit
        // background and not text. Cell coordinates index the image directly, which presumes a
        // scale factor of 1.
        auto background = [&](int row) {
            const QRect r = t.rowRect(row);
            return QColor(shot.pixel(r.right() - 3, r.center().y()));
        };
        QCOMPARE(background(0), QColor(Qt::white));
        QCOMPARE(background(1), colors::oddRow());
        QCOMPARE(background(2), colors::inactiveCaption());

        // A new day selection lists afresh with nothing selected; no selection empties the list.
        t.clickDay(1);
        QCOMPARE(t.rows(), QStringList{"王芳|扣罚|2024/3/5|-20|迟到"});
        // The two add buttons stay on because a worker is selected; edit and delete go off because
        // the record selected before the reload is no longer selected.
        QVERIFY(t.buttons(true, true, false, false));
        // Clearing the selection in code has to reach the record list just as a click does.
        child<DayList>(t.w.get(), "lv2")->clearSelection();
        QCOMPARE(t.list->rowCount(), 0);
        QVERIFY(t.buttons(false, false, false, false));
    }

    void selectAllIsOfferedOnlyWithRows() {
        ScriptedPrompts sp;
        Window t;
        // Opens the context menu by emitting its signal, waits for it, and reports whether the
        // select-all entry is visible in it. The answer is false too if the menu never comes up.
        auto offered = [&] {
            emit t.list->customContextMenuRequested(QPoint(10, 10));
            bool shown = false;
            // QTRY_VERIFY leaves its enclosing function with a plain return on failure, which does
            // not compile in a lambda returning bool. The inner void lambda takes that return, and
            // shown then stays false.
            [&] {
                QTRY_VERIFY(child<QMenu>(t.panel, "pm2")->isVisible());
                shown = true;
            }();
            const bool visible = child<QAction>(t.panel, "N17")->isVisible();
            // Closed again so that the next call waits for a new opening; with the menu left up,
            // the wait would succeed at once.
            child<QMenu>(t.panel, "pm2")->hide();
            return shown && visible;
        };
        t.clickDay(2);  // 张伟 has no records
        QVERIFY(!offered());
        t.clickDay(0);
        QVERIFY(offered());
        child<QAction>(t.panel, "N17")->trigger();
        // Both records of 李萍 are selected, which is why the edit button must be off in the next
        // check.
        QCOMPARE(t.list->selectedRowNumbers(), (QVector<int>{0, 1}));
        QVERIFY(t.buttons(true, true, false, true));
        t.clickDay(1);  // one record: select all selects the one row, which may be edited
        child<QAction>(t.panel, "N17")->trigger();
        QVERIFY(t.buttons(true, true, true, true));
    }

    // Rows 0, 2 and 4 are workers 1, 3 and 5. One pass through the dialog must give each of them a
    // record, with the typed 50 stored as -50.
    void penaltyForSeveralWorkers() {
        ScriptedPrompts sp;
        Window t;
        t.clickDay(0);
        t.clickDay(2, Qt::ControlModifier);
        t.clickDay(4, Qt::ControlModifier);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnAddK"), Qt::LeftButton);
        QVERIFY(t.dialogUp());
        QCOMPARE(t.dialog->objectName(), QStringLiteral("FormJK"));
        QCOMPARE(t.dialog->windowTitle(), QStringLiteral("添加扣罚"));
        // With several workers the label names the first and adds "...等"; with one it is the bare
        // name, as refusedAmountKeepsTheDialogOpen checks.
        QCOMPARE(child<QLabel>(t.dialog, "lblName")->text(), QStringLiteral("姓名:李萍...等"));
        QCOMPARE(child<QLabel>(t.dialog, "lblType")->text(), QStringLiteral("扣罚"));
        QCOMPARE(child<QLineEdit>(t.dialog, "edtMoney")->text(), QString());
        // The default button is what lets Enter in a line edit confirm the dialog, used at the end
        // of the typing below.
        QVERIFY(child<QPushButton>(t.dialog, "btnOk")->isDefault());
        // Focus arrives through the event loop after the dialog is shown, so the check retries
        // instead of looking once.
        QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(t.dialog, "edtMoney"));

        // The key rule of the row editor: no letters, no sign, one point.
        typeInto(child<QLineEdit>(t.dialog, "edtMoney"), QStringLiteral("a-5.0.5"));
        // Traced by key: a and - are dropped, 5, the point and 0 are taken, the second point is
        // dropped, the last 5 is taken, leaving 5.05.
        QCOMPARE(child<QLineEdit>(t.dialog, "edtMoney")->text(), QStringLiteral("5.05"));
        // Selects the old text so that the next digits replace it; without this, 50 would be added
        // to 5.05.
        QTest::keyClick(child<QLineEdit>(t.dialog, "edtMoney"), Qt::Key_A, Qt::ControlModifier);
        typeInto(child<QLineEdit>(t.dialog, "edtMoney"), QStringLiteral("50"));
        QCOMPARE(child<QLineEdit>(t.dialog, "edtMoney")->text(), QStringLiteral("50"));
        QTest::mouseClick(child<QLineEdit>(t.dialog, "edtExpn"), Qt::LeftButton);
        typeInto(child<QLineEdit>(t.dialog, "edtExpn"), QStringLiteral("迟到"));
        QTest::keyClick(child<QLineEdit>(t.dialog, "edtExpn"), Qt::Key_Return);  // Enter presses 确定

        QVERIFY(t.dialogDown());
        // The new records take the gap 3 first and then 5 and 6, in the order of workers 1, 3, 5.
        // The three old records are unchanged.
        QCOMPARE(t.stored(),
                 (QStringList{"1|1|10|2024-03-01|全勤", "2|2|-20|2024-03-05|迟到", "3|1|-50|2024-03-05|迟到",
                              "4|1|-5.5|2023-12-31|", "5|3|-50|2024-03-05|迟到", "6|5|-50|2024-03-05|迟到"}));
        // The list is read again for the same workers, nothing selected.
        QCOMPARE(t.rows(), (QStringList{"李萍|奖励|2024/3/1|10|全勤", "李萍|扣罚|2023/12/31|-5.5|",
                                        "李萍|扣罚|2024/3/5|-50|迟到", "张伟|扣罚|2024/3/5|-50|迟到",
                                        "周强|扣罚|2024/3/5|-50|迟到"}));
        // The workers are still selected after the reload, so adding remains possible at once.
        QVERIFY(t.buttons(true, true, false, false));
    }

    // Uses 张伟, who has no records, and leaves the amount empty. The total of 3 stored records
    // shows that neither the refusal nor Esc writes anything.
    void refusedAmountKeepsTheDialogOpen() {
        ScriptedPrompts sp;
        Window t;
        t.clickDay(2);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnAddJ"), Qt::LeftButton);
        QCOMPARE(t.dialog->windowTitle(), QStringLiteral("添加奖励"));
        QCOMPARE(child<QLabel>(t.dialog, "lblName")->text(), QStringLiteral("姓名:张伟"));
        // When adding, the label is the bare kind; when editing it carries the prefix 类型:.
        QCOMPARE(child<QLabel>(t.dialog, "lblType")->text(), QStringLiteral("奖励"));
        // The answer has to be queued before the click, because the message box opens and is
        // answered while the click is being handled.
        Prompts::queue(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(t.dialog, "btnOk"), Qt::LeftButton);
        QVERIFY(errorShown(QStringLiteral("请输入金额。")));
        // After the box has closed the dialog must still be usable and the main window still
        // disabled.
        QVERIFY(t.dialogUp());
        QCOMPARE(t.stored().size(), 3);
        // Esc closes without storing.
        typeInto(child<QLineEdit>(t.dialog, "edtMoney"), QStringLiteral("8"));
        // The field holds a valid 8 here, so it is Esc and not a refused amount that keeps the
        // record out.
        QTest::keyClick(child<QLineEdit>(t.dialog, "edtMoney"), Qt::Key_Escape);
        QVERIFY(t.dialogDown());
        QCOMPARE(t.stored().size(), 3);
    }

    // Follows one record, key 2 of 王芳, from the double click through a refused and an accepted
    // edit, then checks that a selection of several rows opens nothing.
    void doubleClickEditsTheRecord() {
        ScriptedPrompts sp;
        Window t;
        t.clickDay(1);
        t.doubleClickRecord(0);
        QVERIFY(t.dialogUp());
        QCOMPARE(t.dialog->windowTitle(), QStringLiteral("修改"));
        QCOMPARE(child<QLabel>(t.dialog, "lblName")->text(), QStringLiteral("姓名:王芳"));
        QCOMPARE(child<QLabel>(t.dialog, "lblType")->text(), QStringLiteral("类型:扣罚"));
        // Editing shows the amount with its stored sign, unlike adding a penalty, where the sign
        // is supplied on saving.
        QCOMPARE(child<QLineEdit>(t.dialog, "edtMoney")->text(), QStringLiteral("-20"));
        QCOMPARE(child<QLineEdit>(t.dialog, "edtExpn")->text(), QStringLiteral("迟到"));
        QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(t.dialog, "edtMoney"));

        // Removing the digits leaves the sign alone: refused, nothing changes.
        QTest::keyClick(child<QLineEdit>(t.dialog, "edtMoney"), Qt::Key_End);
        // End has put the cursor behind -20 with nothing selected, so two backspaces take the 0
        // and the 2. Had the text still been selected, the first one would have emptied the field
        // and led to the other message.
        QTest::keyClick(child<QLineEdit>(t.dialog, "edtMoney"), Qt::Key_Backspace);
        QTest::keyClick(child<QLineEdit>(t.dialog, "edtMoney"), Qt::Key_Backspace);
        QCOMPARE(child<QLineEdit>(t.dialog, "edtMoney")->text(), QStringLiteral("-"));
        Prompts::queue(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(t.dialog, "btnOk"), Qt::LeftButton);
        QVERIFY(errorShown(QStringLiteral("“-”不是有效的数字")));
        QVERIFY(t.dialogUp());
        QCOMPARE(t.stored().at(1), QStringLiteral("2|2|-20|2024-03-05|迟到"));

        // Replacing the whole text by 60 turns the penalty into a reward.
        QTest::keyClick(child<QLineEdit>(t.dialog, "edtMoney"), Qt::Key_A, Qt::ControlModifier);
        // An edit stores the number as typed. No minus is put back although the record was a
        // penalty, because the sign alone decides the kind.
        typeInto(child<QLineEdit>(t.dialog, "edtMoney"), QStringLiteral("60"));
        QTest::mouseClick(child<QPushButton>(t.dialog, "btnOk"), Qt::LeftButton);
        QVERIFY(t.dialogDown());
        QCOMPARE(t.stored().at(1), QStringLiteral("2|2|60|2024-03-05|迟到"));
        QCOMPARE(t.rows(), QStringList{"王芳|奖励|2024/3/5|60|迟到"});

        // With two rows selected a double click does not edit.
        t.clickDay(0);
        t.clickRecord(0);
        // Row 0 was clicked before, so Shift extends the selection from there to row 1 before the
        // double click arrives.
        t.doubleClickRecord(1, Qt::ShiftModifier);
        QCOMPARE(t.list->selectedRowNumbers(), (QVector<int>{0, 1}));
        QVERIFY(t.dialogDown());
    }

    // The list holds keys 1, 2 and 4 in rows 0 to 2. Deleting rows 0 and 2, which are not
    // adjacent, must leave exactly key 2.
    void deleteRemovesTheSelectedRecords() {
        ScriptedPrompts sp;
        Window t;
        t.clickDay(0);
        t.clickDay(1, Qt::ControlModifier);
        t.clickRecord(0);
        t.clickRecord(2, Qt::ControlModifier);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnDelJK"), Qt::LeftButton);  // no question
        QCOMPARE(t.stored(), QStringList{"2|2|-20|2024-03-05|迟到"});
        QCOMPARE(t.rows(), QStringList{"王芳|扣罚|2024/3/5|-20|迟到"});
        // Both workers stay selected in the day list, so the add buttons remain on while the
        // remaining record is unselected.
        QVERIFY(t.buttons(true, true, false, false));
    }

    // Opens the settlement page before and after adding a reward, so the second visit has to read
    // the records again and not show its earlier figures.
    void settlementShowsTheNewRecord() {
        ScriptedPrompts sp;
        Window t;
        QTest::mouseClick(child<QWidget>(t.w.get(), "SpeedButton3"), Qt::LeftButton);
        // The pointer is kept across both visits: the same list is refilled, not replaced.
        ReportList* totals = child<ReportList>(t.w.get(), "lv3");
        // Finds the worker by name in column 1. If he is missing, the loop ends at rowCount and
        // the check after it stops the test before an invalid row is read.
        int row = 0;
        while (row < totals->rowCount() && totals->text(row, 1) != QStringLiteral("张伟")) ++row;
        QVERIFY(row < totals->rowCount());
        QCOMPARE(totals->text(row, 4), QString());  // no reward in March yet
        QTest::mouseClick(child<QWidget>(t.w.get(), "SpeedButton2"), Qt::LeftButton);
        t.clickDay(2);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnAddJ"), Qt::LeftButton);
        // The record gets the daily page's date, 2024-03-05, which lies inside the settlement
        // range set in Window.
        typeInto(child<QLineEdit>(t.dialog, "edtMoney"), QStringLiteral("12.5"));
        QTest::mouseClick(child<QPushButton>(t.dialog, "btnOk"), Qt::LeftButton);
        QVERIFY(t.dialogDown());
        QTest::mouseClick(child<QWidget>(t.w.get(), "SpeedButton3"), Qt::LeftButton);
        // The row number dates from the first visit, so the name is checked again before the
        // amounts are read from that row.
        QCOMPARE(totals->text(row, 1), QStringLiteral("张伟"));
        // Before the addition this cell was empty; now columns 4 and 7 both show the reward.
        QCOMPARE(totals->text(row, 4), QStringLiteral("12.5"));
        QCOMPARE(totals->text(row, 7), QStringLiteral("12.5"));
    }

    void screenReadersFindNamesAndRows() {
        ScriptedPrompts sp;
        Window t;
        t.clickDay(1);
        QCOMPARE(QAccessible::queryAccessibleInterface(t.list)->text(QAccessible::Name),
                 QStringLiteral("奖扣记录列表"));
        // The dialog has not been opened in this test, so its fields must have their accessible
        // names from the start.
        QCOMPARE(QAccessible::queryAccessibleInterface(child<QLineEdit>(t.dialog, "edtMoney"))
                     ->text(QAccessible::Name),
                 QStringLiteral("金额"));
        QCOMPARE(QAccessible::queryAccessibleInterface(child<QLineEdit>(t.dialog, "edtExpn"))
                     ->text(QAccessible::Name),
                 QStringLiteral("说明"));
        // Qt keeps and frees this interface itself; it must not be deleted here.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(t.list);
        QStringList spoken;
        // The children of the list are its accessible elements, flattened into one sequence, and
        // each is asked for the name a reader would speak.
        for (int i = 0; i < iface->childCount(); ++i) spoken << iface->child(i)->text(QAccessible::Name);
        // Each text must equal a whole name, wherever it stands in the sequence. The last four are
        // cells of the row of 王芳; 额外奖扣 is no cell text of hers. On failure the message lists all
        // names found.
        for (const char* text : {"额外奖扣", "扣罚", "2024/3/5", "-20", "迟到"})
            QVERIFY2(spoken.contains(QString::fromUtf8(text)), qPrintable(spoken.join(QLatin1Char(','))));
    }
};

// Widgets need a full QApplication, which this main function creates. The moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestRewardPage)
#include "test_reward_page.moc"

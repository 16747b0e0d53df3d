#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "app/main_window.h"
#include "daily/daily_page.h"
#include "store/closing.h"
#include "daily/day_fixture.h"
#include "daily/day_guard.h"
#include "daily/day_list.h"
#include "daily/row_editor.h"
#include "daily/work_lines_dialog.h"
#include "support/test_support.h"
#include "core/texts.h"
#include "ui/colors.h"
#include "ui/date_box.h"
#include "ui/job_type_tree.h"
#include "ui/prompts.h"

namespace {

// Key by key; characters beyond ASCII arrive as key events carrying their text.
void typeInto(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The main window on the fixture, entered on the daily page through its button, on 2024-03-05:
// rows 0 李萍 (按打, 2), 1 王芳 (月固定工资, 4500), 2 张伟 (nothing), 3 赵敏 (default 计天, 120),
// 4 周强 (nothing).
struct Window {
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> w;
    DailyPage* page = nullptr;
    DayList* list = nullptr;
    RowEditor* editor = nullptr;

    Window() {
        w = std::make_unique<MainWindow>(dir.filePath(QStringLiteral("db.mdb")));
        fillDayFixture(w->db());
        page = w->findChild<DailyPage*>();
        list = child<DayList>(w.get(), "lv2");
        editor = page->editor();
        page->setInitialDate(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        if (!showActive(w.get())) qWarning("window not active");
        QTest::mouseClick(child<QToolButton>(w.get(), "SpeedButton2"), Qt::LeftButton);
    }

    QRect cell(int row, int column) const { return list->visualRect(list->model()->index(row, column)); }
    void clickCell(int row, int column) const {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell(row, column).center());
    }
    // The last node of that caption: 未分类 is the unclassified node, under the job type named 未分类.
    void clickNode(const QString& caption) const {
        const auto found =
            child<JobTypeTree>(w.get(), "tv1")->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        QTest::mouseClick(child<JobTypeTree>(w.get(), "tv1")->viewport(), Qt::LeftButton, {},
                          child<JobTypeTree>(w.get(), "tv1")->visualItemRect(found.last()).center());
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void type(const QString& text) const { typeInto(focus(), text); }
    void key(Qt::Key k) const { QTest::keyClick(focus(), k); }
    QString text(int row, int column) const { return list->text(row, column); }
    int editRow() const { return editor->editRow(); }
    bool boxShown(QWidget* box) const { return !box->isHidden(); }
    QString total() const { return child<QLabel>(w.get(), "lblDayHeji")->text(); }
    DaySheet& sheet() const { return daySheetOf(w.get()); }
    // The day loaded, as the status bar names it after a load.
    QString loadedDay() const {
        static const QRegularExpression named(QStringLiteral("录入的是(\\d+)/(\\d+)/(\\d+)的工资"));
        const QRegularExpressionMatch m = named.match(w->statusText());
        return m.hasMatch()
                   ? texts::edDate(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()))
                   : QString();
    }
};

// Stands in for the daily entry page: records what the page switch asked of it.
class FakeDay : public DayGuard {
public:
    bool modified = false;
    bool failSave = false;
    QStringList calls;
    void closeRowEditor() override { calls << QStringLiteral("commit"); }
    bool dayModified() const override { return modified; }
    void dropDay() override {
        calls << QStringLiteral("drop");
        modified = false;
    }
    bool saveDay() override {
        calls << QStringLiteral("save");
        if (failSave) throw DbError(QStringLiteral("disk I/O error"));
        modified = false;
        return true;
    }
};

bool wasAsked(const QString& text) {
    for (const QString& box : Prompts::shown())
        if (box.section(QLatin1Char('|'), 1, 1) == text) return true;
    return false;
}

bool wasShownContaining(const QString& part) {
    for (const QString& box : Prompts::shown())
        if (box.contains(part)) return true;
    return false;
}

}  // namespace

class TestDailyPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupTestApplication(); }

    void leavingTheDayPage_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("nothing unsaved: no question")
            << false << int(QMessageBox::NoButton) << true << QStringList{"commit"};
        QTest::newRow("Yes saves, then leaves")
            << true << int(QMessageBox::Yes) << true << QStringList{"commit", "save"};
        QTest::newRow("No drops the day and leaves")
            << true << int(QMessageBox::No) << true << QStringList{"commit", "drop"};
        QTest::newRow("Cancel stays") << true << int(QMessageBox::Cancel) << false << QStringList{"commit"};
    }
    void leavingTheDayPage() {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, leaves);
        QFETCH(QStringList, calls);
        ScriptedPrompts sp;
        if (answer != QMessageBox::NoButton) Prompts::queue(static_cast<QMessageBox::StandardButton>(answer));
        FakeDay day;
        day.modified = modified;
        QCOMPARE(mayLeaveDay(day, nullptr), leaves);
        QCOMPARE(day.calls, calls);
        if (modified) {
            QCOMPARE(Prompts::shown().size(), 1);
            QVERIFY(Prompts::shown().first().startsWith(QStringLiteral("|当前日期工资未保存,是否保存?|")));
        }
    }

    void failedSaveKeepsThePage() {
        ScriptedPrompts sp;
        Prompts::queue(QMessageBox::Yes);
        FakeDay day;
        day.modified = true;
        day.failSave = true;
        QVERIFY_THROWS_EXCEPTION(DbError, mayLeaveDay(day, nullptr));
        QVERIFY(day.modified);
    }

    void aClosedDayIsShownReadOnlyAndRefusesItsCommands_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("refused");
        QTest::newRow("save") << QStringLiteral("btnSave") << QStringLiteral("不能保存2024/3/5的工资");
        QTest::newRow("clear") << QStringLiteral("btnClear") << QStringLiteral("不能清空2024/3/5的工资");
        QTest::newRow("price x workload") << QStringLiteral("btnAuto") << QStringLiteral("不能计算2024/3/5的今日工资");
        QTest::newRow("copy the day before") << QStringLiteral("btnCopyPrev") << QStringLiteral("复制到2024/3/5");
    }
    void aClosedDayIsShownReadOnlyAndRefusesItsCommands() {
        QFETCH(QString, button);
        QFETCH(QString, refused);
        ScriptedPrompts sp;
        Window t;
        closing::close(t.w->db(), QDate(2024, 3, 31));
        t.page->loadDay();
        QVERIFY(!child<QLabel>(t.w.get(), "lblClosed")->isHidden());
        // No cell takes typing: the editor stays shut.
        t.clickCell(2, DayList::ColWorkNum);
        QVERIFY(!t.editor->isOpen());
        const QStringList before = savedDay(t.w->db(), QStringLiteral("2024-03-05"));
        Prompts::queue(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(t.w.get(), qPrintable(button)), Qt::LeftButton);
        QVERIFY2(wasShownContaining(QStringLiteral("已经结账到 2024/3/31")), qPrintable(Prompts::shown().join('\n')));
        QVERIFY2(wasShownContaining(refused), qPrintable(Prompts::shown().join('\n')));
        QCOMPARE(savedDay(t.w->db(), QStringLiteral("2024-03-05")), before);
        QVERIFY(!t.page->dayModified());
        // The day after the close takes typing again.
        t.page->stepDay(+30);
        QVERIFY(child<QLabel>(t.w.get(), "lblClosed")->isHidden());
    }

    void clickOpensTheEditorOverTheRow_data() {
        QTest::addColumn<int>("scroll");
        QTest::newRow("list not scrolled") << 0;
        QTest::newRow("list scrolled sideways") << 70;
    }
    void clickOpensTheEditorOverTheRow() {
        QFETCH(int, scroll);
        ScriptedPrompts sp;
        Window t;
        QCOMPARE(t.list->rowCount(), 5);
        QCOMPARE(t.text(1, DayList::ColSalaryDay), QStringLiteral("4500"));
        if (scroll) {
            // Wider than the list, whatever width the window gives it.
            t.list->setColumnWidth(DayList::ColName, t.list->viewport()->width() + 100);
            QApplication::processEvents();
            QVERIFY(t.list->horizontalScrollBar()->maximum() >= scroll);
            t.list->horizontalScrollBar()->setValue(scroll);
        }

        t.clickCell(2, DayList::ColWorkNum);
        QCOMPARE(t.focus(), child<QLineEdit>(t.w.get(), "edtNum"));
        QCOMPARE(t.editRow(), 2);
        // Each box lies on its cell: the top of the row, 21 high; the number boxes one pixel wider.
        struct {
            QWidget* box;
            int column, extra;
        } boxes[] = {{child<QComboBox>(t.w.get(), "cbbUnt"), DayList::ColUnt, 0},
                     {child<QLineEdit>(t.w.get(), "edtSa"), DayList::ColSalaryUnt, 1},
                     {child<QLineEdit>(t.w.get(), "edtNum"), DayList::ColWorkNum, 1},
                     {child<QLineEdit>(t.w.get(), "edtSaDay"), DayList::ColSalaryDay, 1}};
        for (const auto& b : boxes) {
            const QRect c = t.cell(2, b.column);
            QVERIFY(t.boxShown(b.box));
            QCOMPARE(b.box->geometry(),
                     QRect(c.left(), c.top(), t.list->columnWidth(b.column) + b.extra, 21));
        }

        // A click on 姓名 leaves no editor; one on 单价 of a fixed monthly wage opens only two boxes and
        // leaves the focus in the list.
        t.clickCell(0, DayList::ColName);
        QVERIFY(!t.editor->isOpen());
        QCOMPARE(t.focus(), t.list);
        t.clickCell(1, DayList::ColSalaryUnt);
        QVERIFY(t.boxShown(child<QComboBox>(t.w.get(), "cbbUnt")) &&
                t.boxShown(child<QLineEdit>(t.w.get(), "edtSaDay")));
        QVERIFY(!t.boxShown(child<QLineEdit>(t.w.get(), "edtSa")) &&
                !t.boxShown(child<QLineEdit>(t.w.get(), "edtNum")));
        QCOMPARE(t.focus(), t.list);
        QVERIFY(!t.sheet().isModified());
    }

    void enterWalksDownOneColumn() {
        ScriptedPrompts sp;
        Window t;
        t.clickCell(2, DayList::ColWorkNum);
        t.type(QStringLiteral("3"));
        t.key(Qt::Key_Return);
        QCOMPARE(t.editRow(), 3);
        QCOMPARE(t.focus(), child<QLineEdit>(t.w.get(), "edtNum"));
        QCOMPARE(t.list->selectedRowNumbers(), QVector<int>{3});
        QCOMPARE(t.text(2, DayList::ColWorkNum), QStringLiteral("3"));
        t.type(QStringLiteral("4"));
        t.key(Qt::Key_Down);
        QCOMPARE(t.editRow(), 4);
        // 赵敏's shown defaults became his day's values with the change.
        QCOMPARE(t.sheet().shown(3), (WageTexts{"计天", "120", "4", "480"}));
        QCOMPARE(t.sheet().day(3).unt, QStringLiteral("计天"));

        // Down and Enter on the last row move nothing.
        t.key(Qt::Key_Down);
        t.key(Qt::Key_Return);
        QCOMPARE(t.editRow(), 4);
        QCOMPARE(t.focus(), child<QLineEdit>(t.w.get(), "edtNum"));
        t.key(Qt::Key_Right);
        QCOMPARE(t.focus(), child<QLineEdit>(t.w.get(), "edtSaDay"));
        t.type(QStringLiteral("10"));
        t.key(Qt::Key_Left);
        QCOMPARE(t.focus(), child<QLineEdit>(t.w.get(), "edtNum"));
        QCOMPARE(t.total(),
                 QStringLiteral("当天合计：4990.00"));  // 赵敏's 4 days at 120 came with the workload

        // Up on the first row moves nothing either.
        t.clickCell(0, DayList::ColSalaryUnt);
        t.key(Qt::Key_Up);
        QCOMPARE(t.editRow(), 0);
        QCOMPARE(t.focus(), child<QLineEdit>(t.w.get(), "edtSa"));
        QCOMPARE(t.list->selectedRowNumbers(), QVector<int>{0});
    }

    // A second click on the cell lands on the box lying over it: the typed value replaces the old one,
    // never joins it (30 over 21 must not give 3021).
    void aClickOnTheEditorSelectsItsText_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::newRow("工作量") << int(DayList::ColWorkNum) << "30";
        QTest::newRow("今日工资") << int(DayList::ColSalaryDay) << "30";
        QTest::newRow("计费方式") << int(DayList::ColUnt) << "计时";
    }
    void aClickOnTheEditorSelectsItsText() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        ScriptedPrompts sp;
        Window t;
        t.clickCell(0, column);
        t.type(QStringLiteral("21"));
        t.key(Qt::Key_Escape);
        t.clickCell(0, column);
        QWidget* box = t.focus();
        QVERIFY(box != t.list);
        QWidget* text = qobject_cast<QComboBox*>(box) ? qobject_cast<QComboBox*>(box)->lineEdit() : box;
        for (int x : {3, text->width() / 2}) {  // in front of the old value, and on it
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
            QCOMPARE(t.focus(), box);
        }
        QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(3, text->height() / 2));
        t.type(typed);
        t.key(Qt::Key_Escape);
        QCOMPARE(t.text(0, column), typed);
    }

    void fixedMonthlyWageHidesPriceAndWorkload() {
        ScriptedPrompts sp;
        Window t;
        t.clickCell(0, DayList::ColUnt);
        QCOMPARE(t.focus(), child<QComboBox>(t.w.get(), "cbbUnt"));
        child<QComboBox>(t.w.get(), "cbbUnt")->lineEdit()->selectAll();
        t.type(QStringLiteral("月固定工资"));
        QVERIFY(!t.boxShown(child<QLineEdit>(t.w.get(), "edtSa")) &&
                !t.boxShown(child<QLineEdit>(t.w.get(), "edtNum")));
        QVERIFY(child<QLineEdit>(t.w.get(), "edtSa")->text().isEmpty());
        QVERIFY(t.boxShown(child<QLineEdit>(t.w.get(), "edtSaDay")));
        t.key(Qt::Key_Backspace);
        QVERIFY(t.boxShown(child<QLineEdit>(t.w.get(), "edtSa")) &&
                t.boxShown(child<QLineEdit>(t.w.get(), "edtNum")));
        QCOMPARE(child<QLineEdit>(t.w.get(), "edtSa")->text(), QString());
    }

    // Rows: 0 按打, 1 月固定工资, 2 no method, 3 计天 (default), 4 no method. The caret keeps its column
    // and steps over a row that does not take it; a row without another one taking it stays put.
    void keysKeepTheColumn_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("toRow");
        QTest::newRow("工作量, Down over a monthly row")
            << 0 << int(DayList::ColWorkNum) << int(Qt::Key_Down) << 2;
        QTest::newRow("工作量, Enter over a monthly row")
            << 0 << int(DayList::ColWorkNum) << int(Qt::Key_Return) << 2;
        QTest::newRow("工作量, Up over a monthly row")
            << 2 << int(DayList::ColWorkNum) << int(Qt::Key_Up) << 0;
        QTest::newRow("单价, Enter over a monthly row")
            << 0 << int(DayList::ColSalaryUnt) << int(Qt::Key_Enter) << 2;
        QTest::newRow("工作量, Enter to the next row")
            << 2 << int(DayList::ColWorkNum) << int(Qt::Key_Return) << 3;
        QTest::newRow("今日工资, Enter onto the monthly row")
            << 0 << int(DayList::ColSalaryDay) << int(Qt::Key_Return) << 1;
        QTest::newRow("计费方式, Down onto the monthly row")
            << 0 << int(DayList::ColUnt) << int(Qt::Key_Down) << 1;
        QTest::newRow("工作量, Enter on the last row")
            << 4 << int(DayList::ColWorkNum) << int(Qt::Key_Return) << 4;
    }
    void keysKeepTheColumn() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(int, toRow);
        ScriptedPrompts sp;
        Window t;
        QWidget* boxes[] = {nullptr,
                            nullptr,
                            child<QComboBox>(t.w.get(), "cbbUnt"),
                            child<QLineEdit>(t.w.get(), "edtSa"),
                            child<QLineEdit>(t.w.get(), "edtNum"),
                            child<QLineEdit>(t.w.get(), "edtSaDay")};
        t.clickCell(row, column);
        t.key(Qt::Key(key));
        QCOMPARE(t.editRow(), toRow);
        QCOMPARE(t.focus(), boxes[column]);
    }

    // Digits and Enter down the workload column: every digit lands in 工作量, the monthly wage stays, and
    // each wage follows its price at once; 单价×工作量 then computes every row although the editor's
    // row is selected.
    void typingDownAColumnComputesAsItGoes() {
        ScriptedPrompts sp;
        Window t;
        QCOMPARE(child<QLabel>(t.w.get(), "lblMissing")->text(), QStringLiteral("未录入 2 人"));
        QVERIFY(t.list->model()->index(3, DayList::ColWorkNum).data(DaySheet::MissingRole).toBool());
        t.clickCell(0, DayList::ColWorkNum);
        for (const char* typed : {"3", "1", "2", "5"}) {
            t.type(QString::fromLatin1(typed));
            t.key(Qt::Key_Return);
        }
        QCOMPARE(t.list->cells(0), (WageTexts{"按打", "2", "3", "6"}));
        QCOMPARE(t.list->cells(1), (WageTexts{"月固定工资", "", "", "4500"}));
        QCOMPARE(t.list->cells(2), (WageTexts{"", "", "1", ""}));
        QCOMPARE(t.list->cells(3), (WageTexts{"计天", "120", "2", "240"}));
        QCOMPARE(t.list->cells(4), (WageTexts{"", "", "5", ""}));
        QCOMPARE(t.total(), QStringLiteral("当天合计：4746.00"));
        QCOMPARE(child<QLabel>(t.w.get(), "lblMissing")->text(), QString());

        // A hand-typed wage stays until price or workload change again.
        t.clickCell(0, DayList::ColSalaryDay);
        t.type(QStringLiteral("7"));
        t.key(Qt::Key_Down);
        QCOMPARE(t.text(0, DayList::ColSalaryDay), QStringLiteral("7"));
        t.clickCell(0, DayList::ColSalaryUnt);
        t.type(QStringLiteral("3"));
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnAuto"), Qt::LeftButton);
        QCOMPARE(t.text(0, DayList::ColSalaryDay), QStringLiteral("9"));
        QVERIFY(Prompts::shown().isEmpty());  // every row computed, no question
        Prompts::queue(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnSave"), Qt::LeftButton);
        QVERIFY(savedDay(t.w->db(), "2024-03-05").contains("20240305|4|计天|120|2|240|text"));

        // On the last row Enter moves nothing; the save that follows keeps the wage just computed.
        t.clickNode(QStringLiteral("车工"));
        t.clickCell(0, DayList::ColWorkNum);
        t.type(QStringLiteral("5"));
        t.key(Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(t.w.get(), "edtSaDay")->text(), QStringLiteral("15"));
        Prompts::queue(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnSave"), Qt::LeftButton);
        QVERIFY(savedDay(t.w->db(), "2024-03-05").contains("20240305|1|按打|3|5|15|text"));
    }

    void stepsToOtherDaysAskFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Ctrl+PgDn, Cancel") << int(QMessageBox::Cancel) << true;
        QTest::newRow("Ctrl+PgDn, No") << int(QMessageBox::No) << true;
        QTest::newRow("button, Yes") << int(QMessageBox::Yes) << false;
    }
    void stepsToOtherDaysAskFirst() {
        QFETCH(int, answer);
        QFETCH(bool, byKey);
        ScriptedPrompts sp;
        Window t;
        t.clickCell(2, DayList::ColWorkNum);
        t.type(QStringLiteral("7"));
        Prompts::queue(QMessageBox::StandardButton(answer));
        if (answer == QMessageBox::Yes) Prompts::queue(QMessageBox::Ok);
        if (byKey)
            QTest::keyClick(t.focus(), Qt::Key_PageDown, Qt::ControlModifier);
        else
            QTest::mouseClick(child<QToolButton>(t.w.get(), "btnNextDay"), Qt::LeftButton);
        QVERIFY(wasAsked(QStringLiteral("2024-03-05 工资未保存,是否保存?")));
        const bool stays = answer == QMessageBox::Cancel;
        QCOMPARE(t.loadedDay(), stays ? QStringLiteral("2024-03-05") : QStringLiteral("2024-03-06"));
        QCOMPARE(child<QDateTimeEdit>(t.w.get(), "dtp1")->date(),
                 stays ? QDate(2024, 3, 5) : QDate(2024, 3, 6));
        QCOMPARE(t.text(2, DayList::ColWorkNum), stays ? QStringLiteral("7") : QString());
        QCOMPARE(savedDay(t.w->db(), "2024-03-05").contains("20240305|3||0|7|0|text"),
                 answer == QMessageBox::Yes);
        // Back one day with nothing unsaved asks nothing; the previous-day key goes back too.
        if (!stays) {
            QTest::mouseClick(child<QToolButton>(t.w.get(), "btnPrevDay"), Qt::LeftButton);
            QCOMPARE(t.loadedDay(), QStringLiteral("2024-03-05"));
            QTest::keyClick(t.list, Qt::Key_PageUp, Qt::ControlModifier);
            QCOMPARE(t.loadedDay(), QStringLiteral("2024-03-04"));
        }
        QVERIFY(child<QToolButton>(t.w.get(), "btnNextDay")->toolTip().contains(QStringLiteral("Ctrl+PgDn")));
    }

    // A date typed whole is the date taken, whatever part of the box was selected, and the day loads
    // once: on Enter, or once typing pauses on a whole date. A half-typed date loads nothing, and one
    // that names no day is refused where it was typed.
    void typedDatesAreTakenWhole_data() {
        QTest::addColumn<int>("selected");  // the part of the box selected first; -1: all of it
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QDate>("loaded");
        const QDate same(2024, 3, 5);
        QTest::newRow("Ctrl+A, 2025/12/15, Enter") << -1 << "2025/12/15" << true << QDate(2025, 12, 15);
        QTest::newRow("year selected, 2025/1/5, Enter")
            << int(QDateTimeEdit::YearSection) << "2025/1/5" << true << QDate(2025, 1, 5);
        QTest::newRow("day selected, 2025/01/05, a pause")
            << int(QDateTimeEdit::DaySection) << "2025/01/05" << false << QDate(2025, 1, 5);
        QTest::newRow("2025-1-5, a pause") << -1 << "2025-1-5" << false << QDate(2025, 1, 5);
        QTest::newRow("day selected, 12, Enter: that day of the month")
            << int(QDateTimeEdit::DaySection) << "12" << true << QDate(2024, 3, 12);
        QTest::newRow("12 and a pause: not a whole date") << -1 << "12" << false << same;
        QTest::newRow("2025/2/30, Enter: refused") << -1 << "2025/2/30" << true << same;
        QTest::newRow("2025/13/1, a pause: refused") << -1 << "2025/13/1" << false << same;
    }
    void typedDatesAreTakenWhole() {
        QFETCH(int, selected);
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QDate, loaded);
        ScriptedPrompts sp;
        Window t;
        auto* picker = child<DateBox>(t.w.get(), "dtp1");
        QSignalSpy loads(&t.sheet(), &QAbstractItemModel::modelReset);
        picker->setFocus();
        if (selected < 0) {
            QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
        } else {
            picker->setCurrentSection(QDateTimeEdit::Section(selected));
            picker->setSelectedSection(QDateTimeEdit::Section(selected));
        }
        for (QChar c : typed) {
            QTest::keyClick(picker, c.toLatin1());
            QApplication::processEvents();
        }
        QCOMPARE(loads.count(), 0);  // nothing while typing
        if (enter) QTest::keyClick(picker, Qt::Key_Return);
        const bool refused = typed.startsWith(QLatin1String("2025/")) && loaded == QDate(2024, 3, 5);
        if (loaded != QDate(2024, 3, 5)) {
            QTRY_COMPARE(t.loadedDay(), texts::edDate(loaded));
            QCOMPARE(loads.count(), 1);
            QCOMPARE(picker->date(), loaded);
        } else {
            QTest::qWait(1200);  // past the pause
            QCOMPARE(loads.count(), 0);
            QCOMPARE(t.loadedDay(), QStringLiteral("2024-03-05"));
            QCOMPARE(picker->date(), QDate(2024, 3, 5));
            QCOMPARE(picker->isRefused(), refused);
            // The text stays as typed, to be mended; leaving the box shows the day held again.
            QCOMPARE(picker->findChild<QLineEdit*>()->text(), typed);
            if (refused) {
                t.list->setFocus();
                QCOMPARE(picker->findChild<QLineEdit*>()->text(), QStringLiteral("2024/3/5"));
                QCOMPARE(loads.count(), 0);
            }
        }
    }

    // 王芳's monthly wage of 4500 on 2024-03-05 is paid that day only: copied forward and saved day after
    // day, her method comes along and her wage stays empty.
    void copyPreviousDayFillsAndAsksBeforeReplacing() {
        ScriptedPrompts sp;
        Window t;
        QVERIFY(
            child<QPushButton>(t.w.get(), "btnCopyPrev")->toolTip().contains(QStringLiteral("工资不复制")));
        for (const char* day : {"2024-03-06", "2024-03-07"}) {
            QTest::keyClick(t.focus(), Qt::Key_PageDown, Qt::ControlModifier);  // nothing saved there yet
            QCOMPARE(t.loadedDay(), QString::fromLatin1(day));
            QTest::mouseClick(child<QPushButton>(t.w.get(), "btnCopyPrev"), Qt::LeftButton);
            QVERIFY(t.w->statusText().contains(QStringLiteral("尚未保存")));
            QCOMPARE(t.list->cells(0), (WageTexts{"按打", "2", "", ""}));
            QCOMPARE(t.list->cells(1), (WageTexts{"月固定工资", "", "", ""}));
            QVERIFY(savedDay(t.w->db(), day).isEmpty());
            QCOMPARE(t.total(), QStringLiteral("当天合计：0.00"));
            Prompts::queue(QMessageBox::Ok);
            QTest::mouseClick(child<QPushButton>(t.w.get(), "btnSave"), Qt::LeftButton);
            QVERIFY(wasAsked(QStringLiteral("保存完成")));
            // The status bar no longer calls the saved day unsaved.
            QCOMPARE(t.loadedDay(), QString::fromLatin1(day));
        }
        QCOMPARE(
            t.w->db().scalar(QStringLiteral("SELECT SUM(salary_day) FROM salary WHERE id = 2")).toDouble(),
            4500.0);

        // Values on the sheet: a question first; No keeps them, Yes replaces them, the wage too.
        t.clickCell(1, DayList::ColSalaryDay);
        t.type(QStringLiteral("4000"));
        Prompts::queue(QMessageBox::No);
        child<QAction>(t.w.get(), "P1")->trigger();
        QVERIFY(wasAsked(QStringLiteral("所列员工当天已有录入的数据，是否用2024/3/6的数据替换？")));
        QCOMPARE(t.text(1, DayList::ColSalaryDay), QStringLiteral("4000"));
        Prompts::queue(QMessageBox::Yes);
        child<QAction>(t.w.get(), "P1")->trigger();
        QCOMPARE(t.text(1, DayList::ColSalaryDay), QString());
    }

    void pasteFillsTheColumnDown_data() {
        QTest::addColumn<bool>("fromList");  // the key pressed in the day list, not in the row editor
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QStringList>("workloads");  // rows 0 .. 4 afterwards
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a column, the monthly row stepped over") << false << "4\n5\r\n6\n"
                                                                << QStringList{"4", "", "5", "6", ""} << "";
        QTest::newRow("more lines than rows")
            << false << "1\n2\n3\n4\n5\n6" << QStringList{"1", "", "2", "3", "4"} << "";
        QTest::newRow("a line that is no number") << false << "4\nabc\n6" << QStringList{"", "", "", "", ""}
                                                  << "粘贴的第2行“abc”不是数字，没有粘贴任何内容。";
        QTest::newRow("a minus sign") << false << "-4" << QStringList{"", "", "", "", ""}
                                      << "粘贴的第1行“-4”不是数字，没有粘贴任何内容。";
        QTest::newRow("in the list, a column") << true << "4\n5\r\n6\n"
                                               << QStringList{"4", "", "5", "6", ""} << "";
        QTest::newRow("in the list, a line that is no number")
            << true << "4\nabc\n6" << QStringList{"", "", "", "", ""}
            << "粘贴的第2行“abc”不是数字，没有粘贴任何内容。";
    }
    void pasteFillsTheColumnDown() {
        QFETCH(bool, fromList);
        QFETCH(QString, clip);
        QFETCH(QStringList, workloads);
        QFETCH(QString, refusal);
        ScriptedPrompts sp;
        Window t;
        QApplication::clipboard()->setText(clip);
        t.clickCell(0, DayList::ColWorkNum);
        if (fromList) {
            // Esc leaves the box for the list; its current cell stays in the column.
            t.key(Qt::Key_Escape);
            QCOMPARE(t.focus(), t.list);
            QVERIFY(!t.editor->isOpen());
        }
        if (!refusal.isEmpty()) Prompts::queue(QMessageBox::Ok);
        QTest::keyClick(t.focus(), Qt::Key_V, Qt::ControlModifier);
        QStringList shown;
        for (int row = 0; row < 5; ++row) shown << t.text(row, DayList::ColWorkNum);
        QCOMPARE(shown, workloads);
        if (fromList)
            QVERIFY(!t.editor->isOpen());
        else
            QCOMPARE(child<QLineEdit>(t.w.get(), "edtNum")->text(), workloads.first());
        if (!refusal.isEmpty()) QVERIFY(wasShownContaining(refusal));
        // A refused paste changes no line, so the day holds nothing unsaved.
        if (!fromList) QCOMPARE(t.sheet().isModified(), refusal.isEmpty());
        if (refusal.isEmpty())
            QCOMPARE(t.text(0, DayList::ColSalaryDay), QString::number(2 * workloads[0].toInt()));
    }

    void fillCopiesTheValueIntoTheSelectedRows() {
        ScriptedPrompts sp;
        Window t;
        t.clickCell(0, DayList::ColWorkNum);
        t.type(QStringLiteral("8"));
        // The rows to fill are picked first, the cell to copy last.
        for (int row : {3, 1})
            QTest::mouseClick(t.list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              t.cell(row, DayList::ColName).center());
        QTest::mouseClick(t.list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          t.cell(0, DayList::ColWorkNum).center());
        QCOMPARE(t.focus(), child<QLineEdit>(t.w.get(), "edtNum"));
        QTest::keyClick(t.focus(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(t.text(3, DayList::ColWorkNum), QStringLiteral("8"));
        QCOMPARE(t.text(3, DayList::ColSalaryDay), QStringLiteral("960"));
        QCOMPARE(t.text(2, DayList::ColWorkNum), QString());
    }

    // 200 typed into the first row and not yet committed, the rows to fill picked by a Shift+click that
    // moves the row editor to the last of them: Ctrl+D fills from the top, as a spreadsheet does.
    void fillFromTheEditorTakesTheTopOfTheSelection() {
        ScriptedPrompts sp;
        Window t;
        t.clickCell(0, DayList::ColWorkNum);
        t.type(QStringLiteral("200"));
        QTest::mouseClick(t.list->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          t.cell(3, DayList::ColWorkNum).center());
        QCOMPARE(t.editRow(), 3);
        QCOMPARE(t.list->selectedRowNumbers(), (QVector<int>{0, 1, 2, 3}));
        QTest::keyClick(t.focus(), Qt::Key_D, Qt::ControlModifier);
        QStringList shown;
        for (int row = 0; row < 5; ++row) shown << t.text(row, DayList::ColWorkNum);
        QCOMPARE(shown, (QStringList{"200", "", "200", "200", ""}));  // 王芳's monthly wage takes none
        QCOMPARE(child<QLineEdit>(t.w.get(), "edtNum")->text(), QStringLiteral("200"));
        QCOMPARE(t.text(3, DayList::ColSalaryDay), QStringLiteral("24000"));
    }

    void fillInTheListFillsDownFromTheTopSelectedRow() {
        ScriptedPrompts sp;
        Window t;
        t.clickCell(2, DayList::ColWorkNum);
        t.type(QStringLiteral("7"));
        t.key(Qt::Key_Escape);
        QCOMPARE(t.focus(), t.list);
        // Rows 2 to 4 by the keyboard, the current cell ending on the last of them.
        QTest::keyClick(t.list, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(t.list, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(t.list->selectedRowNumbers(), (QVector<int>{2, 3, 4}));
        QCOMPARE(t.list->currentIndex().row(), 4);
        QTest::keyClick(t.list, Qt::Key_D, Qt::ControlModifier);
        QStringList shown;
        for (int row = 0; row < 5; ++row) shown << t.text(row, DayList::ColWorkNum);
        QCOMPARE(shown, (QStringList{"", "", "7", "7", "7"}));
        // 赵敏 by the day at 120: the wage follows the filled workload.
        QCOMPARE(t.text(3, DayList::ColSalaryDay), QStringLiteral("840"));
        // The current cell in a column that is no number: nothing happens.
        QTest::keyClick(t.list, Qt::Key_Left);
        QTest::keyClick(t.list, Qt::Key_Left);
        QTest::keyClick(t.list, Qt::Key_Left);
        QCOMPARE(t.list->currentIndex().column(), int(DayList::ColName));
        QApplication::clipboard()->setText(QStringLiteral("5"));
        QTest::keyClick(t.list, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(t.text(t.list->currentIndex().row(), DayList::ColWorkNum), QStringLiteral("7"));
        QVERIFY2(sp.problems().isEmpty(), qPrintable(sp.problems()));
    }

    void numberBoxesFilterKeys() {
        ScriptedPrompts sp;
        Window t;
        t.clickCell(2, DayList::ColSalaryUnt);
        child<QAction>(t.w.get(), "N7")->trigger();
        QCOMPARE(t.list->selectedRowNumbers().size(), 5);
        // Any key makes the edited row the only one selected; a dropped key changes nothing.
        t.type(QStringLiteral("a"));
        QCOMPARE(t.list->selectedRowNumbers(), QVector<int>{2});
        QCOMPARE(child<QLineEdit>(t.w.get(), "edtSa")->text(), QString());
        t.key(Qt::Key_Escape);
        QVERIFY(!t.sheet().isModified());
        t.clickCell(2, DayList::ColSalaryUnt);
        t.type(QStringLiteral("-1a2.5.3 0"));
        QCOMPARE(child<QLineEdit>(t.w.get(), "edtSa")->text(), QStringLiteral("12.530"));
    }

    void escapeClosesFromEveryBox_data() {
        QTest::addColumn<int>("column");
        QTest::newRow("计费方式") << int(DayList::ColUnt);
        QTest::newRow("单价") << int(DayList::ColSalaryUnt);
        QTest::newRow("工作量") << int(DayList::ColWorkNum);
        QTest::newRow("今日工资") << int(DayList::ColSalaryDay);
    }
    void escapeClosesFromEveryBox() {
        QFETCH(int, column);
        ScriptedPrompts sp;
        Window t;
        t.clickCell(2, column);
        t.type(QStringLiteral("9"));
        t.key(Qt::Key_Escape);
        QVERIFY(!t.editor->isOpen());
        QCOMPARE(t.focus(), t.list);
        QCOMPARE(t.text(2, column), QStringLiteral("9"));
        QVERIFY(t.sheet().isModified());
    }

    void leavingThePageAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(QMessageBox::Yes);
        QTest::newRow("No") << int(QMessageBox::No);
        QTest::newRow("Cancel") << int(QMessageBox::Cancel);
    }
    void leavingThePageAsks() {
        QFETCH(int, answer);
        ScriptedPrompts sp;
        Window t;
        t.clickCell(2, DayList::ColWorkNum);
        t.type(QStringLiteral("7"));  // still in its box when the page button is pressed
        Prompts::queue(QMessageBox::StandardButton(answer));
        if (answer == QMessageBox::Yes) Prompts::queue(QMessageBox::Ok);
        QTest::mouseClick(child<QToolButton>(t.w.get(), "SpeedButton1"), Qt::LeftButton);
        QVERIFY(wasAsked(QStringLiteral("当前日期工资未保存,是否保存?")));
        const bool saved = savedDay(t.w->db(), "2024-03-05").contains("20240305|3||0|7|0|text");
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(shownPage(t.w.get()), QStringLiteral("Daily"));
            QVERIFY(child<QToolButton>(t.w.get(), "SpeedButton2")->isChecked());
            QCOMPARE(t.sheet().shown(2).workNum, QStringLiteral("7"));
            QVERIFY(!saved);
        } else {
            QCOMPARE(shownPage(t.w.get()), QStringLiteral("Staff"));
            QCOMPARE(saved, answer == QMessageBox::Yes);
            QCOMPARE(wasAsked(QStringLiteral("保存完成")), answer == QMessageBox::Yes);
            // Coming back reloads the day; leaving an unchanged day asks nothing.
            QTest::mouseClick(child<QToolButton>(t.w.get(), "SpeedButton2"), Qt::LeftButton);
            QCOMPARE(t.text(2, DayList::ColWorkNum),
                     answer == QMessageBox::Yes ? QStringLiteral("7") : QString());
            const int boxes = int(Prompts::shown().size());
            QTest::mouseClick(child<QToolButton>(t.w.get(), "SpeedButton3"), Qt::LeftButton);
            QCOMPARE(int(Prompts::shown().size()), boxes);
            QCOMPARE(shownPage(t.w.get()), QStringLiteral("Settle"));
        }
    }

    void changingTheDateAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("failingSave");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << false;
        QTest::newRow("No") << int(QMessageBox::No) << false;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
        QTest::newRow("Yes, save fails") << int(QMessageBox::Yes) << true;
    }
    void changingTheDateAsks() {
        QFETCH(int, answer);
        QFETCH(bool, failingSave);
        ScriptedPrompts sp;
        Window t;
        const QStringList before = savedDay(t.w->db(), "2024-03-05");
        if (failingSave)
            t.w->db().exec(
                QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON salary WHEN NEW.id = 3"
                               " BEGIN SELECT RAISE(ABORT, '注入的错误'); END"));
        t.clickNode(QStringLiteral("裁剪"));
        QCOMPARE(t.list->rowCount(), 1);
        t.clickCell(0, DayList::ColWorkNum);
        t.type(QStringLiteral("7"));

        Prompts::queue(QMessageBox::StandardButton(answer));
        if (answer == QMessageBox::Yes) Prompts::queue(QMessageBox::Ok);  // 保存完成, or the error box
        // Into the picker's text, where a click lands; then one day up with the arrow key.
        QTest::mouseClick(child<QDateTimeEdit>(t.w.get(), "dtp1")->findChild<QLineEdit*>(), Qt::LeftButton,
                          {}, QPoint(5, 5));
        QCOMPARE(t.focus(), child<QDateTimeEdit>(t.w.get(), "dtp1"));
        child<QDateTimeEdit>(t.w.get(), "dtp1")->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(child<QDateTimeEdit>(t.w.get(), "dtp1"), Qt::Key_Up);
        QTRY_VERIFY(wasAsked(QStringLiteral("2024-03-05 工资未保存,是否保存?")));

        const bool stays = answer == QMessageBox::Cancel || failingSave;
        QCOMPARE(child<QDateTimeEdit>(t.w.get(), "dtp1")->date(),
                 stays ? QDate(2024, 3, 5) : QDate(2024, 3, 6));
        QCOMPARE(t.loadedDay(), stays ? QStringLiteral("2024-03-05") : QStringLiteral("2024-03-06"));
        QCOMPARE(t.sheet().isModified(), stays);
        if (stays) {
            QCOMPARE(t.text(0, DayList::ColWorkNum), QStringLiteral("7"));
            QCOMPARE(savedDay(t.w->db(), "2024-03-05"), before);
        } else {
            QCOMPARE(child<JobTypeTree>(t.w.get(), "tv1")->currentItem()->text(0),
                     QStringLiteral("全部工种"));
            QCOMPARE(t.list->rowCount(), 5);
            // The row of worker 9, who is on no sheet, stays.
            QCOMPARE(savedDay(t.w->db(), "2024-03-05").size(), answer == QMessageBox::Yes ? 4 : 3);
            QCOMPARE(savedDay(t.w->db(), "2024-03-05").contains("20240305|3||0|7|0|text"),
                     answer == QMessageBox::Yes);
        }
        QCOMPARE(wasShownContaining(QStringLiteral("注入的错误")), failingSave);
    }

    // 张伟 usually works 21 by the piece: 2100 asks before the save, 否 is the default and writes nothing,
    // and leaving the page keeps the day then.
    void anUnusualDayAsksBeforeSaving() {
        ScriptedPrompts sp;
        Window t;
        for (int d = 1; d <= 5; ++d)
            t.w->db().exec(QStringLiteral("INSERT INTO salary VALUES (?, 3, '计件', 1, 21, 21, ?)"),
                           {20240200 + d, QStringLiteral("2024-02-0%1").arg(d)});
        t.clickCell(2, DayList::ColUnt);
        t.type(QStringLiteral("计件"));
        t.key(Qt::Key_Right);
        t.type(QStringLiteral("1"));
        t.key(Qt::Key_Right);
        t.type(QStringLiteral("2100"));
        const QString question =
            QStringLiteral("以下记录与平时相差很大：\n张伟 工作量 2100（平时约 21）\n是否仍然保存？");
        Prompts::queue(QMessageBox::No);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnSave"), Qt::LeftButton);
        QVERIFY(wasAsked(question));
        QCOMPARE(Prompts::shownDefaults().last(), QMessageBox::No);
        QVERIFY(!savedDay(t.w->db(), "2024-03-05").join(';').contains(QLatin1String("|2100|")));
        QVERIFY(t.sheet().isModified());

        // Yes to saving on the way out, then No to the unusual row: the page stays with the day.
        Prompts::queue(QMessageBox::Yes);
        Prompts::queue(QMessageBox::No);
        QTest::mouseClick(child<QToolButton>(t.w.get(), "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(shownPage(t.w.get()), QStringLiteral("Daily"));
        QCOMPARE(t.text(2, DayList::ColWorkNum), QStringLiteral("2100"));

        Prompts::queue(QMessageBox::Yes);
        Prompts::queue(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnSave"), Qt::LeftButton);
        QVERIFY(savedDay(t.w->db(), "2024-03-05").contains("20240305|3|计件|1|2100|2100|text"));
        QVERIFY(!t.sheet().isModified());
        QVERIFY(!child<QLabel>(t.w.get(), "lblUnsaved")->isVisibleTo(t.w.get()));
    }

    // From the date box into the list with Tab, then Enter, F2 or a digit opens the row editor on the
    // current cell; a digit is the first key of the value.
    // Two workers' lines typed as numbers and Enter alone: F4 opens the lines of the row, Enter on an
    // empty line goes on to the next worker, Esc returns to the list on the worker shown. The rows show
    // the sums, and the save writes the lines.
    void linesAreTypedAsNumbersAndEnter() {
        ScriptedPrompts sp;
        Window t;
        t.w->db().transaction([&] {
            t.w->db().exec(QStringLiteral("INSERT INTO price_item VALUES (1, '1', '领子', 0, 0), (2, '2', '袖子', 0, 0)"));
            t.w->db().exec(QStringLiteral("INSERT INTO price_rate VALUES (1, '2024-01-01', 0.35), (2, '2024-01-01', 0.5)"));
            t.w->db().note(Changes{std::nullopt, std::nullopt, true});
        });
        t.list->setFocus();
        t.list->setCurrentIndex(t.list->model()->index(0, DayList::ColWorkNum));
        auto press = [&](Qt::Key k) { QTest::keyClick(t.focus(), k); };
        press(Qt::Key_F4);
        WorkLinesDialog* lines = t.page->linesDialog();
        QTRY_VERIFY(lines->isVisible());
        QTRY_COMPARE(t.focus(), lines->box());
        for (const char* typed : {"1", "300", "2", "120", "", "袖", "10", ""}) {
            t.type(QString::fromUtf8(typed));
            press(Qt::Key_Return);
        }
        // The last Enter moved on to 张伟; Esc goes back to the list on him.
        QCOMPARE(lines->entry(), 2);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!lines->isVisible());
        QCOMPARE(t.list->selectionModel()->selectedRows().value(0).row(), 2);

        QCOMPARE(t.text(0, DayList::ColUnt), QStringLiteral("计件(明细)"));
        QCOMPARE(t.text(0, DayList::ColWorkNum), QStringLiteral("420"));
        QCOMPARE(t.text(0, DayList::ColSalaryDay), QStringLiteral("165"));
        QCOMPARE(t.text(1, DayList::ColSalaryDay), QStringLiteral("5"));
        QCOMPARE(t.sheet().lines(1).size(), 1);
        QVERIFY(!t.sheet().hasLines(2));

        // Back on 李萍, a wrong number is named and changes nothing; Ctrl+Delete takes a line away.
        t.list->setCurrentIndex(t.list->model()->index(0, DayList::ColWorkNum));
        QTest::keyClick(t.list, Qt::Key_Return);  // a row of lines opens its lines
        QTRY_VERIFY(lines->isVisible());
        QCOMPARE(lines->entry(), 0);
        QCOMPARE(lines->table()->rowCount(), 3);
        typeInto(lines->box(), QStringLiteral("9"));
        QTest::keyClick(lines->box(), Qt::Key_Return);
        QVERIFY(child<QLabel>(lines, "lblLinesHint")->text().contains(QStringLiteral("没有编号")));
        QTest::keyClick(lines->box(), Qt::Key_Escape);
        QTRY_VERIFY(!lines->isVisible());
        QCOMPARE(t.sheet().lines(0).size(), 2);

        Prompts::queue(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnSave"), Qt::LeftButton);
        QCOMPARE(t.w->db().scalar(QStringLiteral("SELECT count(*) || '/' || sum(amount) FROM work_line"
                                                 " WHERE day = '2024-03-05'")).toString(),
                 QStringLiteral("3/170.0"));
        QVERIFY(savedDay(t.w->db(), "2024-03-05").contains("20240305|1|计件(明细)|0|420|165|text"));
    }

    void theKeyboardAloneRunsADay() {
        ScriptedPrompts sp;
        Window t;
        child<QDateTimeEdit>(t.w.get(), "dtp1")->setFocus();
        QTest::keyClick(t.focus(), Qt::Key_Tab);
        QCOMPARE(t.focus(), t.list);
        QCOMPARE(t.list->currentIndex().column(), int(DayList::ColWorkNum));
        QTest::keyClick(t.list, Qt::Key_5);
        QCOMPARE(t.focus(), child<QLineEdit>(t.w.get(), "edtNum"));
        QCOMPARE(t.editRow(), 0);
        t.type(QStringLiteral("0"));
        t.key(Qt::Key_Return);  // down the column, over 王芳's monthly row
        t.type(QStringLiteral("7"));
        t.key(Qt::Key_Escape);
        QCOMPARE(t.focus(), t.list);
        QCOMPARE(t.text(0, DayList::ColWorkNum), QStringLiteral("50"));
        QCOMPARE(t.text(2, DayList::ColWorkNum), QStringLiteral("7"));
        QVERIFY(child<QLabel>(t.w.get(), "lblUnsaved")->isVisibleTo(t.w.get()));

        QTest::keyClick(t.list, Qt::Key_Up);
        QTest::keyClick(t.list, Qt::Key_Right);
        QTest::keyClick(t.list, Qt::Key_F2);
        QCOMPARE(t.focus(), child<QLineEdit>(t.w.get(), "edtSaDay"));
        t.key(Qt::Key_Escape);
        QTest::keyClick(t.list, Qt::Key_Down);
        QTest::keyClick(t.list, Qt::Key_Left);
        QTest::keyClick(t.list, Qt::Key_Return);  // 工作量 of the monthly row: the wage takes the keys
        QCOMPARE(t.editRow(), 1);
        QCOMPARE(t.focus(), child<QLineEdit>(t.w.get(), "edtSaDay"));
        t.key(Qt::Key_Escape);

        Prompts::queue(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnSave"), Qt::LeftButton);
        QVERIFY(savedDay(t.w->db(), "2024-03-05").contains("20240305|1|按打|2|50|100|text"));
        // Every button of the page, the ones under the list and the page buttons have a key of their
        // own, none taken twice.
        QStringList keys;
        for (const char* name : {"btnSave", "btnClear", "btnAuto", "btnCopyPrev", "btnAddJ", "btnAddK"})
            keys << QKeySequence::mnemonic(child<QPushButton>(t.w.get(), name)->text()).toString();
        for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3"})
            keys << child<QToolButton>(t.w.get(), name)->shortcut().toString();
        QCOMPARE(keys, (QStringList{"Alt+S", "Alt+C", "Alt+Z", "Alt+P", "Alt+J", "Alt+K", "Alt+1", "Alt+2",
                                    "Alt+3"}));
    }

    void saveButton() {
        ScriptedPrompts sp;
        Window t;
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnSave"), Qt::LeftButton);
        QVERIFY(Prompts::shown().isEmpty());  // nothing changed, nothing said

        t.w->db().exec(
            QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON salary WHEN NEW.id = 3"
                           " BEGIN SELECT RAISE(ABORT, '注入的错误'); END"));
        const QStringList before = savedDay(t.w->db(), "2024-03-05");
        t.clickCell(2, DayList::ColSalaryDay);
        t.type(QStringLiteral("20"));
        Prompts::queue(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnSave"), Qt::LeftButton);  // commits the box first
        QVERIFY(wasShownContaining(QStringLiteral("注入的错误")));
        QVERIFY(!wasAsked(QStringLiteral("保存完成")));
        QVERIFY(t.sheet().isModified());
        QCOMPARE(savedDay(t.w->db(), "2024-03-05"), before);

        t.w->db().exec(QStringLiteral("DROP TRIGGER t"));
        Prompts::queue(QMessageBox::Ok);
        child<QAction>(t.w.get(), "N6")->trigger();
        QVERIFY(wasAsked(QStringLiteral("保存完成")));
        QVERIFY(savedDay(t.w->db(), "2024-03-05").contains("20240305|3||0|0|20|text"));
    }

    void clearAndMultiplyActOnTheNodeOrTheSelection() {
        ScriptedPrompts sp;
        Window t;
        t.clickNode(QStringLiteral("未分类"));
        // 王芳 and 赵敏, whose job type no longer exists; 周强's job type is merely named 未分类.
        QCOMPARE(t.list->rowCount(), 2);
        const QString clearQuestion = QStringLiteral("未选择，是否清除\"未分类\"的工资数据");
        Prompts::queue(QMessageBox::No);
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnClear"), Qt::LeftButton);
        QVERIFY(wasAsked(clearQuestion));
        QVERIFY(!t.sheet().isModified());
        QCOMPARE(t.text(0, DayList::ColSalaryDay), QStringLiteral("4500"));

        Prompts::queue(QMessageBox::Yes);
        child<QAction>(t.w.get(), "C1")->trigger();
        for (int row = 0; row < 2; ++row) QCOMPARE(t.list->cells(row), WageTexts{});
        QCOMPARE(t.total(), QStringLiteral("当天合计：0.00"));
        QCOMPARE(t.sheet().day(0).unt, QStringLiteral("按打"));  // 李萍 is not under 未分类
        QVERIFY(t.sheet().isModified());

        // With a row selected, × asks nothing and reads the workload still in its box.
        t.clickNode(QStringLiteral("全部工种"));
        QCOMPARE(t.text(3, DayList::ColUnt), QString());  // the cleared default stays gone
        t.clickCell(0, DayList::ColWorkNum);
        t.type(QStringLiteral("3.5"));
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnAuto"), Qt::LeftButton);
        QCOMPARE(t.text(0, DayList::ColSalaryDay), QStringLiteral("7"));
        QCOMPARE(t.total(), QStringLiteral("当天合计：7.00"));

        t.clickNode(QStringLiteral("车工"));
        Prompts::queue(QMessageBox::No);
        child<QAction>(t.w.get(), "Z1")->trigger();
        QVERIFY(wasAsked(QStringLiteral("未选择，是否自动计算\"车工\"的今日工资额")));
    }

    void rowsArePaintedBySelectionAndPosition() {
        ScriptedPrompts sp;
        Window t;
        QVERIFY(!child<QPushButton>(t.w.get(), "btnAddJ")->isEnabled());
        t.clickCell(2, DayList::ColName);
        QVERIFY(child<QPushButton>(t.w.get(), "btnAddJ")->isEnabled() &&
                child<QPushButton>(t.w.get(), "btnAddK")->isEnabled());
        QVERIFY(!child<QPushButton>(t.w.get(), "btnEdJK")->isEnabled());
        const QImage shot = t.list->viewport()->grab().toImage();
        auto background = [&](int row) {
            const QRect c = t.cell(row, DayList::ColSalaryDay);
            return QColor(shot.pixel(c.left() + 3, c.center().y()));
        };
        QCOMPARE(background(0), QColor(Qt::white));
        QCOMPARE(background(1), colors::oddRow());
        QCOMPARE(background(2), colors::inactiveCaption());
        QCOMPARE(background(3), colors::oddRow());
        // Refilling the list for a node drops the selection and the buttons follow.
        t.clickNode(QStringLiteral("车工"));
        QVERIFY(!child<QPushButton>(t.w.get(), "btnAddJ")->isEnabled());
    }

    void searchSelectsTheNextMatch() {
        ScriptedPrompts sp;
        Window t;
        QTest::mouseClick(child<QLineEdit>(t.w.get(), "edtSearch2"), Qt::LeftButton);
        typeInto(child<QLineEdit>(t.w.get(), "edtSearch2"), QStringLiteral("王"));
        QTest::keyClick(child<QLineEdit>(t.w.get(), "edtSearch2"), Qt::Key_Return);
        QCOMPARE(t.list->selectedRowNumbers(), QVector<int>{1});
        QCOMPARE(t.focus(), child<QLineEdit>(t.w.get(), "edtSearch2"));
        QTest::keyClick(child<QLineEdit>(t.w.get(), "edtSearch2"),
                        Qt::Key_Return);  // the only match stays selected
        QCOMPARE(t.list->selectedRowNumbers(), QVector<int>{1});
        child<QLineEdit>(t.w.get(), "edtSearch2")->setText(QStringLiteral("李"));
        QTest::mouseClick(child<QPushButton>(t.w.get(), "btnSearch2"), Qt::LeftButton);  // wraps past the end
        QCOMPARE(t.list->selectedRowNumbers(), QVector<int>{0});
        child<QLineEdit>(t.w.get(), "edtSearch2")->setText(QStringLiteral("没有"));
        QTest::keyClick(child<QLineEdit>(t.w.get(), "edtSearch2"), Qt::Key_Return);
        QCOMPARE(t.list->selectedRowNumbers(), QVector<int>{0});
    }

    void movingASplitterCommitsTheEditor() {
        ScriptedPrompts sp;
        Window t;
        t.clickCell(2, DayList::ColWorkNum);
        t.type(QStringLiteral("8"));
        QWidget* handle = child<QSplitter>(t.w.get(), "spl2")->handle(1);
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        QTest::mouseMove(handle, from + QPoint(30, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(30, 0));
        QVERIFY(!t.editor->isOpen());
        QCOMPARE(t.text(2, DayList::ColWorkNum), QStringLiteral("8"));
    }
};

QTEST_MAIN(TestDailyPage)
#include "test_daily_page.moc"

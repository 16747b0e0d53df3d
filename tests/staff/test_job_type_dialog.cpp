/*
 * Drives the job type dialog with mouse and key events and checks its list, the main window and
 * the database tables afterwards. Each test builds a fresh MainFixture from SQL, opens the dialog
 * through the main window's button, replays edits written as short step strings, and leaves by OK,
 * Cancel, Escape or the close box. The edits must stay in the dialog's list until OK, so tests
 * compare f.jobTypes() and f.workers() with copies taken before opening. Where a message is
 * expected, its answer has to be queued before the click that raises it.
 */
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QtTest>

#include "dialog_fixture.h"
#include "staff/job_type_dialog.h"
#include "staff/job_types.h"
#include "support/test_support.h"

namespace {

// Workers 2 and 3 share job type 2, so deleting that type must change more than one worker. Worker
// 5 has class 0, which the staff list shows under 未分类 and which has no row in worker_class.
const QStringList kSeed = {
    QStringLiteral("INSERT INTO worker_class VALUES (1, '车工')"),
    QStringLiteral("INSERT INTO worker_class VALUES (2, '焊工')"),
    QStringLiteral("INSERT INTO worker_class VALUES (3, '钳工')"),
    QStringLiteral("INSERT INTO worker VALUES (1, '张三', 1)"),
    QStringLiteral("INSERT INTO worker VALUES (2, '李四', 2)"),
    QStringLiteral("INSERT INTO worker VALUES (3, '王五', 2)"),
    QStringLiteral("INSERT INTO worker VALUES (4, '赵六', 3)"),
    QStringLiteral("INSERT INTO worker VALUES (5, '钱七', 0)"),
};

// Opens the dialog the way a user does and returns a pointer that the main window's object tree
// owns, so callers must not delete it. The fixture has to outlive the pointer.
JobTypeDialog* open(MainFixture& f) {
    QTest::mouseClick(child<QPushButton>(f.w.get(), "BtnSetClass"), Qt::LeftButton);
    JobTypeDialog* d = f.w->findChild<JobTypeDialog*>();
    // Focus moves (and the rename box's focus loss) happen only in the active window.
    if (!waitActive(d)) qWarning("job-type dialog not active");
    return d;
}

// The centre of the name column's cell in viewport coordinates. Events aimed at this point must
// therefore go to viewport(), not to the table itself, whose origin also covers the headers.
QPoint nameCell(JobTypeDialog* d, int row) {
    return child<QTableWidget>(d, "lv1")
        ->visualRect(child<QTableWidget>(d, "lv1")->model()->index(row, 1))
        .center();
}

void clickRow(JobTypeDialog* d, int row) {
    QTest::mouseClick(child<QTableWidget>(d, "lv1")->viewport(), Qt::LeftButton, {}, nameCell(d, row));
}

// Renames through the box over the name cell; an empty name clears the cell.
void rename(JobTypeDialog* d, int row, const QString& name) {
    // The double click opens the box over the cell and makes this row the one being renamed.
    doubleClick(child<QTableWidget>(d, "lv1")->viewport(), nameCell(d, row));
    // QVERIFY returns only from this helper. The failure is recorded, but the calling test carries
    // on with its next statement.
    QVERIFY(child<QLineEdit>(d, "edt1")->isVisible());
    // Selecting the old name first makes the typed text replace it instead of being added to it.
    child<QLineEdit>(d, "edt1")->selectAll();
    // An empty name has no characters to type, so Backspace removes the selection instead.
    if (name.isEmpty())
        QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Backspace);
    else
        typeText(child<QLineEdit>(d, "edt1"), name);
}

// Edits the list as the user does. Each step is "del|row", "add" or "add|name", "ren|row|name".
void edit(JobTypeDialog* d, const QStringList& steps) {
    // Row numbers count from 0 and refer to the list as the earlier steps left it: "del|0" three
    // times empties a list of three, because the next row moves up to 0 each time.
    for (const QString& step : steps) {
        const QStringList p = step.split(QLatin1Char('|'));
        if (p[0] == QLatin1String("del")) {
            clickRow(d, p[1].toInt());
            QTest::mouseClick(child<QPushButton>(d, "btnDel"), Qt::LeftButton);
        } else if (p[0] == QLatin1String("add")) {
            QTest::mouseClick(child<QPushButton>(d, "btnAdd"), Qt::LeftButton);
            // A new row is appended, so it is found at rowCount() - 1. Plain "add" leaves the row
            // without a name, which the refusal tests rely on.
            if (p.size() > 1) rename(d, child<QTableWidget>(d, "lv1")->rowCount() - 1, p[1]);
        } else {
            // "ren|1|" splits into three parts with an empty last one, and value(2) would also
            // give an empty string if the part were absent. Either way rename() clears the cell.
            rename(d, p[1].toInt(), p.value(2));
        }
    }
}

// Each row as "number|id|name". The number is the visible position and the id is the stored one,
// so they drift apart after a deletion: "2|3|钳工" is the second row with id 3. A row not yet saved
// has an empty id, as in "3||乙".
QStringList listRows(JobTypeDialog* d) {
    QStringList out;
    for (int r = 0; r < child<QTableWidget>(d, "lv1")->rowCount(); ++r)
        out << QStringLiteral("%1|%2|%3")
                   .arg(
                       child<QTableWidget>(d, "lv1")->item(r, 0)->text(),
                       child<QTableWidget>(d, "lv1")->item(r, 0)->data(JobTypeDialog::ClassIdRole).toString(),
                       child<QTableWidget>(d, "lv1")->item(r, 1)->text());
    return out;
}

// The row of the first selected item, or -1 when nothing is selected.
int selectedRow(JobTypeDialog* d) {
    const QList<QTableWidgetItem*> sel = child<QTableWidget>(d, "lv1")->selectedItems();
    return sel.isEmpty() ? -1 : sel.first()->row();
}

// What the dialog must show for kSeed. Position and id agree here only because the seeded ids run
// 1, 2, 3 without a gap.
const QStringList kListAtStart = {QStringLiteral("1|1|车工"), QStringLiteral("2|2|焊工"),
                                  QStringLiteral("3|3|钳工")};

}  // namespace

// Qt Test calls the private slots in order of declaration and runs a test once for each row of its
// _data slot. Each test makes its own fixture, so none depends on what another wrote.
class TestSetClassDialog : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test creates a widget.
    void initTestCase() { setupTestApplication(); }

    void openAndCancel_data();
    void openAndCancel();
    void enterEndsTheNameNotTheDialog();
    void okWrites_data();
    void okWrites();
    void okStops_data();
    void okStops();
    void deleteMovesSelection();
    void renameBox();
    void popupRename();
    void failureLeavesEverything();
    void thousandIds();
};

// Four ways of leaving without OK. Escape is tried in two places because the key reaches a
// different widget when the rename box has the focus.
void TestSetClassDialog::openAndCancel_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << QStringLiteral("button");
    QTest::newRow("Esc in the list") << QStringLiteral("esclist");
    QTest::newRow("Esc while renaming") << QStringLiteral("escrename");
    QTest::newRow("close box") << QStringLiteral("close");
}

void TestSetClassDialog::openAndCancel() {
    QFETCH(QString, how);
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    // Copies taken before the dialog opens, to prove at the end that neither table was touched.
    const QStringList types = f.jobTypes(), workers = f.workers();
    JobTypeDialog* d = open(f);

    QVERIFY(d->isVisible());
    QCOMPARE(d->windowTitle(), QStringLiteral("工种"));
    // The main window is blocked while the dialog is up, yet the dialog, found among its children,
    // must stay usable.
    QVERIFY(!f.w->isEnabled());
    QVERIFY(d->isEnabled());
    QCOMPARE(child<QTableWidget>(d, "lv1")->horizontalHeaderItem(0)->text(), QStringLiteral("序号"));
    QCOMPARE(child<QTableWidget>(d, "lv1")->horizontalHeaderItem(1)->text(), QStringLiteral("工种名称"));
    QCOMPARE(child<QTableWidget>(d, "lv1")->columnWidth(0), 40);
    QCOMPARE(listRows(d), kListAtStart);
    for (int r = 0; r < 3; ++r) QVERIFY(!child<QTableWidget>(d, "lv1")->item(r, 0)->icon().isNull());
    // Opening selects no row, so Delete has nothing to act on until the user picks one.
    QCOMPARE(selectedRow(d), -1);
    QVERIFY(child<QLineEdit>(d, "edt1")->isHidden());

    // One edit of each kind. If a rename, a deletion or an addition were written early, the table
    // comparisons below would show it.
    edit(d, {QStringLiteral("ren|0|甲"), QStringLiteral("del|1"), QStringLiteral("add|乙")});
    QCOMPARE(listRows(d),
             (QStringList{QStringLiteral("1|1|甲"), QStringLiteral("2|3|钳工"), QStringLiteral("3||乙")}));
    if (how == QLatin1String("button")) QTest::mouseClick(child<QPushButton>(d, "btnCancel"), Qt::LeftButton);
    if (how == QLatin1String("esclist")) QTest::keyClick(child<QTableWidget>(d, "lv1"), Qt::Key_Escape);
    if (how == QLatin1String("escrename")) {
        // Escape is pressed with a rename under way. It has to close the whole dialog and drop the
        // new text, not just hide the box.
        rename(d, 0, QStringLiteral("丙"));
        QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Escape);
    }
    if (how == QLatin1String("close")) d->close();

    QVERIFY(!d->isVisible());
    QVERIFY(f.w->isEnabled());
    QCOMPARE(f.jobTypes(), types);
    QCOMPARE(f.workers(), workers);

    // The next opening starts from the database again.
    open(f);
    // The earlier pointer is used again, so this also relies on the closed dialog object being
    // kept and refilled. The list of removed ids must be emptied as well, or the next OK would
    // delete job type 2.
    QCOMPARE(listRows(d), kListAtStart);
    QVERIFY(d->removed().isEmpty());
}

// The new row is the last one, so Return in the box ends the rename instead of moving to a
// following row. Two rounds show that adding still works after a name was ended this way.
void TestSetClassDialog::enterEndsTheNameNotTheDialog() {
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    JobTypeDialog* d = open(f);
    for (const QString& name : {QStringLiteral("铆工"), QStringLiteral("电工")}) {
        QTest::mouseClick(child<QPushButton>(d, "btnAdd"), Qt::LeftButton);
        // Add alone opens the box on the new row and gives it the focus, so the user can type at
        // once.
        QCOMPARE(d->focusWidget(), child<QLineEdit>(d, "edt1"));
        typeText(child<QLineEdit>(d, "edt1"), name);
        QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Return);
        QVERIFY(d->isVisible());
        QVERIFY(child<QLineEdit>(d, "edt1")->isHidden());
    }
    // Enter in the list writes nothing either: no button is the default.
    QTest::keyClick(child<QTableWidget>(d, "lv1"), Qt::Key_Return);
    QVERIFY(d->isVisible());
    // QDialog presses its default button when Return arrives, so a default OK would save and close
    // in the middle of the work.
    for (QPushButton* b : d->findChildren<QPushButton*>())
        QVERIFY2(!b->isDefault(), qPrintable(b->objectName()));
    QCOMPARE(f.jobTypes(),
             QStringList({QStringLiteral("1|车工"), QStringLiteral("2|焊工"), QStringLiteral("3|钳工")}));

    QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);
    QVERIFY(!d->isVisible());
    // The separator in the filter ties the match to the start of the name. A size of 1 shows that
    // the row was written, and written once.
    QCOMPARE(f.jobTypes().filter(QStringLiteral("|铆工")).size(), 1);
    QCOMPARE(f.jobTypes().filter(QStringLiteral("|电工")).size(), 1);
    QVERIFY2(sp.problems().isEmpty(), qPrintable(sp.problems()));
}

// Each case gives the edits and the state expected after OK in three places: the job types, the
// workers' class ids and the group captions in the main window.
void TestSetClassDialog::okWrites_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("types");    // id|name by id
    QTest::addColumn<QStringList>("classes");  // class_worker of workers 1..5
    QTest::addColumn<QStringList>("groups");   // staff list headers after the reload

    const QStringList start = {QStringLiteral("1|车工"), QStringLiteral("2|焊工"), QStringLiteral("3|钳工")};
    const QStringList startClasses = {"1", "2", "2", "3", "0"};
    QTest::newRow("no changes") << QStringList() << start << startClasses
                                << QStringList{"车工", "焊工", "钳工", "未分类"};
    // Row 1 holds id 2. Deleting it sets workers 2 and 3 to 0, and the new row then takes the
    // freed id 2. The two workers must stay at 0 and not turn up under the new name. The caption
    // for 新 comes after 钳工 although its id is smaller, and it is listed with no workers in it.
    QTest::newRow("deleted id given to the new row")
        << QStringList{"del|1", "add|新"} << QStringList{"1|车工", "2|新", "3|钳工"}
        << QStringList{"1", "0", "0", "3", "0"} << QStringList{"车工", "钳工", "新", "未分类"};
    // Ids 1 and 3 are still in use, so the first new row takes 2 and the second takes 4, the
    // lowest free ids in list order.
    QTest::newRow("two new rows fill 2 then 4")
        << QStringList{"del|1", "add|甲", "add|乙"} << QStringList{"1|车工", "2|甲", "3|钳工", "4|乙"}
        << QStringList{"1", "0", "0", "3", "0"} << QStringList{"车工", "钳工", "甲", "乙", "未分类"};
    // After the first step two rows are both called 焊工. That is allowed while editing, since only
    // the list as it stands at OK has to be free of repeats. The ids stay put, so the workers
    // follow the new names.
    QTest::newRow("two names swapped")
        << QStringList{"ren|0|焊工", "ren|1|车工"} << QStringList{"1|焊工", "2|车工", "3|钳工"}
        << startClasses << QStringList{"焊工", "车工", "钳工", "未分类"};
    // Names are compared exactly: "ab", "AB" and "ab " count as three different names and are
    // stored without trimming or case folding.
    QTest::newRow("case and trailing blanks differ")
        << QStringList{"ren|0|ab", "ren|1|AB", "ren|2|ab "} << QStringList{"1|ab", "2|AB", "3|ab "}
        << startClasses << QStringList{"ab", "AB", "ab ", "未分类"};
    // Two blanks are a name, not an empty row, so the check lets them pass.
    QTest::newRow("blanks only") << QStringList{"ren|1|  "} << QStringList{"1|车工", "2|  ", "3|钳工"}
                                 << startClasses << QStringList{"车工", "  ", "钳工", "未分类"};
    // With no job type left, all five workers have class 0 and 未分类 is the one remaining group.
    QTest::newRow("every row deleted") << QStringList{"del|0", "del|0", "del|0"} << QStringList()
                                       << QStringList{"0", "0", "0", "0", "0"} << QStringList{"未分类"};
}

void TestSetClassDialog::okWrites() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, types);
    QFETCH(QStringList, classes);
    QFETCH(QStringList, groups);
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    JobTypeDialog* d = open(f);
    edit(d, steps);
    QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);

    QVERIFY(!d->isVisible());
    QVERIFY(f.w->isEnabled());
    QCOMPARE(f.jobTypes(), types);
    QCOMPARE(f.rows(QStringLiteral("SELECT class_worker FROM worker ORDER BY id")), classes);
    // The captions come from the main window's own list, so OK must also have reloaded it from the
    // saved tables.
    QCOMPARE(child<StaffList>(f.w.get(), "lvWorker")->groupCaptions(), groups);
    // Deleting a job type unclassifies its workers but never removes them.
    QCOMPARE(f.page()->workerCount(), 5);
}

// Here "selected" is the row the dialog must point to after refusing. The new rows in these cases
// land on row 3, after the three seeded ones.
void TestSetClassDialog::okStops_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("selected");

    QTest::newRow("new row never named") << QStringList{"add"} << QStringLiteral("不要留空行") << 3;
    QTest::newRow("name cleared") << QStringList{"ren|1|"} << QStringLiteral("不要留空行") << 1;
    // Rows are checked from the top and the second of two equal names is reported. Row 0 was
    // changed, but row 1 is where the name turns up again.
    QTest::newRow("renamed to a later name") << QStringList{"ren|0|焊工"} << QStringLiteral("名称重复") << 1;
    QTest::newRow("renamed to an earlier name")
        << QStringList{"ren|2|车工"} << QStringLiteral("名称重复") << 2;
    QTest::newRow("new row repeats a name") << QStringList{"add|钳工"} << QStringLiteral("名称重复") << 3;
    // Row 1 repeats row 0 and row 2 is empty. The check reaches row 1 first, so the repeat is
    // reported.
    QTest::newRow("repeat found before a later empty row")
        << QStringList{"ren|2|", "ren|0|焊工"} << QStringLiteral("名称重复") << 1;
    // The reverse order: row 0 is empty, and the repeat would only be noticed at row 2. One
    // problem is reported at a time.
    QTest::newRow("empty row found before a later repeat")
        << QStringList{"ren|0|", "ren|1|钳工"} << QStringLiteral("不要留空行") << 0;
}

void TestSetClassDialog::okStops() {
    QFETCH(QStringList, steps);
    QFETCH(QString, message);
    QFETCH(int, selected);
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    const QStringList types = f.jobTypes(), workers = f.workers();
    JobTypeDialog* d = open(f);
    edit(d, steps);
    // Taken after the edits, so the comparison below proves that a refusal keeps the user's work,
    // faulty row included.
    const QStringList list = listRows(d);
    // The answer has to be waiting before the click, because the message appears while that click
    // is still being handled.
    Prompts::queue(QMessageBox::Ok);
    QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);

    QCOMPARE(Prompts::shown(), QStringList{questionShown(message)});
    QVERIFY(d->isVisible());
    QVERIFY(!f.w->isEnabled());
    QCOMPARE(selectedRow(d), selected);
    // With the focus in the list, the user can go on from the selected row by keyboard.
    QCOMPARE(d->focusWidget(), child<QTableWidget>(d, "lv1"));
    QCOMPARE(listRows(d), list);
    QCOMPARE(f.jobTypes(), types);
    QCOMPARE(f.workers(), workers);
}

void TestSetClassDialog::deleteMovesSelection() {
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    JobTypeDialog* d = open(f);

    // Nothing selected: nothing happens.
    QTest::mouseClick(child<QPushButton>(d, "btnDel"), Qt::LeftButton);
    QCOMPARE(listRows(d), kListAtStart);

    // A fourth, unsaved row gives the test a deletion in the middle, a deletion at the end, and a
    // row without an id.
    edit(d, {QStringLiteral("add|丁")});
    clickRow(d, 1);
    // The pressed row is kept apart from the selection and is what a rename works on.
    QCOMPARE(d->pressedRow(), 1);
    QTest::mouseClick(child<QPushButton>(d, "btnDel"), Qt::LeftButton);
    QCOMPARE(listRows(d),
             (QStringList{QStringLiteral("1|1|车工"), QStringLiteral("2|3|钳工"), QStringLiteral("3||丁")}));
    // The selection stays at index 1, which now holds the row that moved up from index 2.
    QCOMPARE(selectedRow(d), 1);
    QCOMPARE(d->focusWidget(), child<QTableWidget>(d, "lv1"));
    // The pressed row went with the deletion, so renaming has nothing to work on.
    QCOMPARE(d->pressedRow(), -1);
    // Called with no pressed row, this must do nothing rather than open the box on the row that is
    // merely selected.
    d->renamePressedRow();
    QVERIFY(child<QLineEdit>(d, "edt1")->isHidden());

    // The last row: the new last row is selected. A new row leaves no id behind.
    clickRow(d, 2);
    QTest::mouseClick(child<QPushButton>(d, "btnDel"), Qt::LeftButton);
    // Index 2 no longer exists after the deletion, so the selection falls back to index 1.
    QCOMPARE(selectedRow(d), 1);
    QCOMPARE(listRows(d), (QStringList{QStringLiteral("1|1|车工"), QStringLiteral("2|3|钳工")}));
    // Two rows were deleted, but only the stored one left an id. The unsaved row is not in the
    // database, so there is nothing to delete for it.
    QCOMPARE(d->removed(), QVector<int>{2});
}

void TestSetClassDialog::renameBox() {
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    JobTypeDialog* d = open(f);
    // Computes the rectangle afresh on each call, so the expected place follows the table's
    // current layout.
    auto cellRect = [d](int row) {
        return child<QTableWidget>(d, "lv1")->visualRect(
            child<QTableWidget>(d, "lv1")->model()->index(row, 1));
    };

    doubleClick(child<QTableWidget>(d, "lv1")->viewport(), nameCell(d, 0));
    QVERIFY(child<QLineEdit>(d, "edt1")->isVisible());
    // visualRect() is in viewport coordinates and geometry() is relative to the box's parent, so
    // equality needs the box to be placed in the viewport's coordinates.
    QCOMPARE(child<QLineEdit>(d, "edt1")->geometry(), cellRect(0));
    QCOMPARE(child<QLineEdit>(d, "edt1")->text(), QStringLiteral("车工"));
    QCOMPARE(d->focusWidget(), child<QLineEdit>(d, "edt1"));
    child<QLineEdit>(d, "edt1")->selectAll();
    typeText(child<QLineEdit>(d, "edt1"), QStringLiteral("甲"));
    // The cell already has the new text although the rename has not been ended. The box writes
    // through to the list as the user types.
    QCOMPARE(child<QTableWidget>(d, "lv1")->item(0, 1)->text(), QStringLiteral("甲"));

    // Down moves the pressed row and the box together and loads the next row's name.
    QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Down);
    QCOMPARE(d->pressedRow(), 1);
    QCOMPARE(child<QLineEdit>(d, "edt1")->geometry(), cellRect(1));
    QCOMPARE(child<QLineEdit>(d, "edt1")->text(), QStringLiteral("焊工"));
    QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Up);
    QCOMPARE(d->pressedRow(), 0);
    // Coming back shows the name typed earlier, so the box reloads its text from the list.
    QCOMPARE(child<QLineEdit>(d, "edt1")->text(), QStringLiteral("甲"));
    QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Up);  // the first row: stays
    QCOMPARE(d->pressedRow(), 0);
    QVERIFY(child<QLineEdit>(d, "edt1")->isVisible());

    // Return also moves on by one row while there is a next one: two presses go from row 0 through
    // row 1 to row 2.
    QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Return);
    QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Return);
    QCOMPARE(d->pressedRow(), 2);
    QCOMPARE(child<QLineEdit>(d, "edt1")->geometry(), cellRect(2));
    QVERIFY(child<QLineEdit>(d, "edt1")->isVisible());
    QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Down);  // the last row: stays
    QCOMPARE(d->pressedRow(), 2);
    QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Return);  // the last row: ends the rename
    QVERIFY(child<QLineEdit>(d, "edt1")->isHidden());
    QVERIFY(d->isVisible());
    QCOMPARE(d->focusWidget(), child<QTableWidget>(d, "lv1"));

    // Losing the focus hides the box; the text typed so far stays in the list.
    doubleClick(child<QTableWidget>(d, "lv1")->viewport(), nameCell(d, 1));
    // Unlike rename(), nothing is selected by hand here, and the cell must still end up holding
    // just the typed name.
    typeText(child<QLineEdit>(d, "edt1"), QStringLiteral("乙"));
    child<QPushButton>(d, "btnDel")->setFocus();
    QVERIFY(child<QLineEdit>(d, "edt1")->isHidden());
    QCOMPARE(child<QTableWidget>(d, "lv1")->item(1, 1)->text(), QStringLiteral("乙"));

    // A double click on empty space has no row to rename.
    doubleClick(child<QTableWidget>(d, "lv1")->viewport(),
                QPoint(5, child<QTableWidget>(d, "lv1")->viewport()->height() - 3));
    // The point lies 3 pixels above the bottom of the viewport, below the three rows. Such a press
    // resets the pressed row instead of leaving the earlier one in place.
    QCOMPARE(d->pressedRow(), -1);
    QVERIFY(child<QLineEdit>(d, "edt1")->isHidden());
}

void TestSetClassDialog::popupRename() {
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    JobTypeDialog* d = open(f);
    QCOMPARE(child<QAction>(d, "N1")->text(), QStringLiteral("重命名(&R)"));

    // popup() returns at once, where exec() would wait for a choice. The rename action must be
    // disabled at this point because no row has been pressed yet.
    child<QMenu>(d, "pm1")->popup(child<QTableWidget>(d, "lv1")->mapToGlobal(QPoint(10, 10)));
    QVERIFY(!child<QAction>(d, "N1")->isEnabled());
    child<QMenu>(d, "pm1")->hide();

    // A right-button press alone has to record the row, since a user opening the menu has not
    // left-clicked first.
    QTest::mousePress(child<QTableWidget>(d, "lv1")->viewport(), Qt::RightButton, {}, nameCell(d, 2));
    QTest::mouseRelease(child<QTableWidget>(d, "lv1")->viewport(), Qt::RightButton, {}, nameCell(d, 2));
    child<QMenu>(d, "pm1")->popup(child<QTableWidget>(d, "lv1")->mapToGlobal(QPoint(10, 10)));
    QVERIFY(child<QAction>(d, "N1")->isEnabled());
    child<QMenu>(d, "pm1")->hide();
    // Triggered after the menu is hidden, so the pressed row must survive the menu's closing for
    // the rename to hit row 2.
    child<QAction>(d, "N1")->trigger();
    QVERIFY(child<QLineEdit>(d, "edt1")->isVisible());
    QCOMPARE(d->pressedRow(), 2);
    QCOMPARE(child<QLineEdit>(d, "edt1")->text(), QStringLiteral("钳工"));
}

void TestSetClassDialog::failureLeavesEverything() {
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    // The trigger makes SQLite abort the insert of one particular name with a known text, so the
    // save fails halfway through for a reason the dialog's own check cannot foresee.
    f.db().exec(
        QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON worker_class WHEN NEW.class_name='坏'"
                       " BEGIN SELECT RAISE(ABORT, '注入的错误'); END"));
    const QStringList types = f.jobTypes(), workers = f.workers();
    JobTypeDialog* d = open(f);
    // The delete, the unclassifying and the rename come before the failing insert.
    edit(d, {QStringLiteral("del|1"), QStringLiteral("ren|0|甲"), QStringLiteral("add|坏")});
    const QStringList list = listRows(d);
    Prompts::queue(QMessageBox::Ok);
    QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);

    QCOMPARE(Prompts::shown().size(), 1);
    const QString box = Prompts::shown().first();
    // The database's own error text must reach the user, not just a general message.
    QVERIFY2(box.startsWith(QStringLiteral("Varelt工资|")) && box.contains(QStringLiteral("注入的错误")),
             qPrintable(box));
    // Steps that had already succeeded in this pass must be undone together with the failed one,
    // so both tables match the copies.
    QCOMPARE(f.jobTypes(), types);
    QCOMPARE(f.workers(), workers);
    QVERIFY(d->isVisible());
    QVERIFY(!f.w->isEnabled());
    // The dialog keeps the edited list as well as the pending deletion. Without that, the second
    // OK could not save the same changes.
    QCOMPARE(listRows(d), list);

    // Put right and confirmed again, the same pass goes through whole.
    rename(d, 2, QStringLiteral("好"));
    QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);
    QVERIFY(!d->isVisible());
    // Row 2 gets the id 2 freed by the deletion, as it would have done in the first attempt.
    QCOMPARE(f.jobTypes(),
             (QStringList{QStringLiteral("1|甲"), QStringLiteral("2|好"), QStringLiteral("3|钳工")}));
    QCOMPARE(f.rows(QStringLiteral("SELECT class_worker FROM worker ORDER BY id")),
             (QStringList{"1", "0", "0", "3", "0"}));
}

void TestSetClassDialog::thousandIds() {
    ScriptedPrompts sp;
    // The recursive query fills ids 1 to 1000 with the names T1 to T1000, so no id is free. The
    // one worker belongs to job type 500.
    MainFixture f(
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
                        " INSERT INTO worker_class SELECT i, 'T' || i FROM n"),
         QStringLiteral("INSERT INTO worker VALUES (1, '张三', 500)")});
    JobTypeDialog* d = open(f);
    QCOMPARE(child<QTableWidget>(d, "lv1")->rowCount(), 1000);

    Prompts::queue(QMessageBox::Ok);
    QTest::mouseClick(child<QPushButton>(d, "btnAdd"), Qt::LeftButton);
    // With the ids used up, Add itself refuses and appends no row, so the user learns of the limit
    // before typing a name.
    QCOMPARE(Prompts::shown(), QStringList{questionShown(jobTypesFullMessage())});
    QCOMPARE(child<QTableWidget>(d, "lv1")->rowCount(), 1000);

    // A deleted job type frees its id for a new row of the same pass.
    edit(d, {QStringLiteral("del|499"), QStringLiteral("add|新")});
    // Row 499 holds id 500. Removing it leaves 999 rows and one free id, so Add works again and
    // brings the list back to 1000.
    QCOMPARE(child<QTableWidget>(d, "lv1")->rowCount(), 1000);
    QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);
    QVERIFY(!d->isVisible());
    QCOMPARE(
        f.db().scalar(QStringLiteral("SELECT class_name FROM worker_class WHERE class_id=500")).toString(),
        QStringLiteral("新"));
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT count(*) FROM worker_class")).toInt(), 1000);
    // The worker had class 500, and that id now belongs to the new job type. He must end up at 0
    // and not be carried over to it.
    QCOMPARE(f.workers(), QStringList{QStringLiteral("1|张三|0")});
}

// QTEST_MAIN sets up the application object that widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSetClassDialog)
#include "test_job_type_dialog.moc"

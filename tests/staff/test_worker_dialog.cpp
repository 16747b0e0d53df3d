/*
 * Drives the worker dialog through adding, editing, cancelling and a failed write, and compares
 * the worker table before and after as texts of id, name and job type id parted by bars. The main
 * window has the dialog as a child from the start, and the same object serves adding and editing,
 * so the tests also check that nothing is left over from one opening to the next. An edit needs
 * pressWorker() before the edit button, and box answers are queued before the click or key that
 * raises the box. placeNearPointer() is tested by itself, without a window.
 */
#include <QTableWidget>
#include <QtTest>

#include "dialog_fixture.h"
#include "staff/worker_dialog.h"
#include "support/test_support.h"

namespace {

// Worker ids 1, 2 and 4 leave a gap at 3. Job type 5 is inserted before 2, so the order of adding
// and the order of ids differ. Worker 2 has no job type.
const QStringList kSeed = {
    QStringLiteral("INSERT INTO worker_class VALUES (5, '车工')"),
    QStringLiteral("INSERT INTO worker_class VALUES (2, '焊工')"),
    QStringLiteral("INSERT INTO worker VALUES (1, '张三', 5)"),
    QStringLiteral("INSERT INTO worker VALUES (2, '李四', 0)"),
    QStringLiteral("INSERT INTO worker VALUES (4, '王五', 2)"),
};

// Finds a row by its caption, so a test need not know where a job type stands. Gives -1 if no row
// has it; column 0 must hold an item in every row searched.
int rowOf(WorkerDialog* d, const QString& caption) {
    for (int r = 0; r < child<QTableWidget>(d, "lv1")->rowCount(); ++r)
        if (child<QTableWidget>(d, "lv1")->item(r, 0)->text() == caption) return r;
    return -1;
}

// In viewport coordinates, for mouse events sent to the table's viewport().
QPoint rowCentre(WorkerDialog* d, int row) {
    return child<QTableWidget>(d, "lv1")
        ->visualItemRect(child<QTableWidget>(d, "lv1")->item(row, 0))
        .center();
}

// Confirms the dialog the way the user chose; "dblclick" confirms on the row `row`.
void confirm(WorkerDialog* d, const QString& how, int row) {
    // row matters to the double click alone; with the button or Enter it may be -1.
    if (how == QLatin1String("button"))
        QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);
    else if (how == QLatin1String("enter"))
        QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Return);
    else
        doubleClick(child<QTableWidget>(d, "lv1")->viewport(), rowCentre(d, row));
}

}  // namespace

class TestWorkerDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupTestApplication(); }

    void addWorker_data();
    void addWorker();
    void emptyNameRefused();
    void addingAgainIsQuicker();
    void editWorker_data();
    void editWorker();
    void editSecondWorkerAfterMainWindowClick();
    void cancelWays_data();
    void cancelWays();
    void failedWriteKeepsDialogAndData();
    void placeNearPointer_data();
    void placeNearPointer();
};

void TestWorkerDialog::addWorker_data() {
    QTest::addColumn<QStringList>("seed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("row");  // caption of the row to select, empty for none
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("stored");

    // A new worker gets the smallest positive id that is free: with 1, 2 and 4 taken that is 3,
    // not 5.
    QTest::newRow("gap after 1,2 -> 3, job type") << kSeed << QStringLiteral("赵六") << QStringLiteral("焊工")
                                                  << QStringLiteral("button") << QStringLiteral("3|赵六|2");
    // Without a chosen row the stored job type is 0, the same as for 不分类.
    QTest::newRow("no row selected, Enter -> unclassified")
        << kSeed << QStringLiteral("赵六") << QString() << QStringLiteral("enter")
        << QStringLiteral("3|赵六|0");
    // The double click picks the row and confirms at once. The apostrophe has to reach the table
    // as typed and must not end an SQL text.
    QTest::newRow("double click on 不分类") << kSeed << QStringLiteral("O'Neil") << QStringLiteral("不分类")
                                            << QStringLiteral("dblclick") << QStringLiteral("3|O'Neil|0");
    QTest::newRow("double click on a job type") << kSeed << QStringLiteral("赵六") << QStringLiteral("车工")
                                                << QStringLiteral("dblclick") << QStringLiteral("3|赵六|5");
    // The three blanks are stored as typed: nothing is trimmed before the check for an empty name.
    QTest::newRow("blanks only are a name") << kSeed << QStringLiteral("   ") << QString()
                                            << QStringLiteral("button") << QStringLiteral("3|   |0");
    // The free id lies below the lowest one, and the rows were inserted as 3, then 2. Adding one
    // to the count, to the last row or to the highest id would give a wrong number.
    QTest::newRow("ids 2,3 -> 1") << QStringList{QStringLiteral("INSERT INTO worker VALUES (3, 'a', 0)"),
                                                 QStringLiteral("INSERT INTO worker VALUES (2, 'b', 0)")}
                                  << QStringLiteral("c") << QString() << QStringLiteral("button")
                                  << QStringLiteral("1|c|0");
    // With no workers the ids start at 1, and the dialog works without any job types.
    QTest::newRow("empty roster -> 1") << QStringList() << QStringLiteral("c") << QString()
                                       << QStringLiteral("enter") << QStringLiteral("1|c|0");
}

void TestWorkerDialog::addWorker() {
    QFETCH(QStringList, seed);
    QFETCH(QString, name);
    QFETCH(QString, row);
    QFETCH(QString, how);
    QFETCH(QString, stored);
    ScriptedPrompts sp;
    MainFixture f(seed);
    // Read before the click, so that the expected table is this one plus the new row.
    const QStringList before = f.workers();
    WorkerDialog* d = f.w->findChild<WorkerDialog*>();

    QTest::mouseClick(child<QPushButton>(f.w.get(), "btnAddWorker"), Qt::LeftButton);
    QVERIFY(d->isVisible());
    // Not modal: the main window stays enabled beside the open dialog, as checked below.
    QVERIFY(!d->isModal());
    QCOMPARE(d->windowTitle(), QStringLiteral("新增员工"));
    QCOMPARE(child<QPushButton>(d, "btnOk")->text(), QStringLiteral("新增"));
    // The name box has the focus at once, so typing can start without a click.
    QCOMPARE(d->focusWidget(), child<QLineEdit>(d, "edt1"));
    // No worker has been added through this window yet, so no job type is suggested.
    QVERIFY(child<QTableWidget>(d, "lv1")->selectedItems().isEmpty());
    QVERIFY(f.w->isEnabled());

    typeText(child<QLineEdit>(d, "edt1"), name);
    // -1 stands for no row, here and in confirm().
    const int r = row.isEmpty() ? -1 : rowOf(d, row);
    // A plain click selects the row first, also where confirm() then double-clicks it.
    if (r >= 0)
        QTest::mouseClick(child<QTableWidget>(d, "lv1")->viewport(), Qt::LeftButton, {}, rowCentre(d, r));
    confirm(d, how, r);

    QVERIFY(!d->isVisible());
    QStringList expected = before;
    expected << stored;
    // The new id may fall into a gap, so the appended row has to move to its place. The ids are
    // compared as numbers; as text, 10 would come before 2.
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return a.section('|', 0, 0).toInt() < b.section('|', 0, 0).toInt();
    });
    QCOMPARE(f.workers(), expected);

    // The new worker is listed and selected, alone, and the staff list has the focus back.
    const int id = stored.section('|', 0, 0).toInt();
    const QVector<QListWidgetItem*> selected = child<StaffList>(f.w.get(), "lvWorker")->selectedWorkers();
    QCOMPARE(selected.size(), 1);
    // Compared by id, since a name may occur more than once.
    QCOMPARE(selected.first()->data(StaffList::IdRole).toString().toInt(), id);
    QCOMPARE(selected.first()->text(), name);
    QCOMPARE(f.w->focusWidget(), child<StaffList>(f.w.get(), "lvWorker"));
}

void TestWorkerDialog::emptyNameRefused() {
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    WorkerDialog* d = f.w->findChild<WorkerDialog*>();
    QTest::mouseClick(child<QPushButton>(f.w.get(), "btnAddWorker"), Qt::LeftButton);

    // The job-type list: job types in the order they were added, then "不分类", all with a pencil.
    QCOMPARE(child<QTableWidget>(d, "lv1")->rowCount(), 3);
    const QStringList captions = {QStringLiteral("车工"), QStringLiteral("焊工"), QStringLiteral("不分类")};
    // 5 before 2 is the order of adding, not of ids. The last row carries 0, the value stored for
    // an unclassified worker.
    const QStringList values = {QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("0")};
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(child<QTableWidget>(d, "lv1")->item(r, 0)->text(), captions[r]);
        QCOMPARE(child<QTableWidget>(d, "lv1")->item(r, 0)->data(WorkerDialog::ClassIdRole).toString(),
                 values[r]);
        QCOMPARE(child<QTableWidget>(d, "lv1")->item(r, 0)->data(WorkerDialog::PictureRole).toInt(), 1);
    }
    // The picture goes from 1 to 2 on the selected row, while the other two rows keep 1.
    QTest::mouseClick(child<QTableWidget>(d, "lv1")->viewport(), Qt::LeftButton, {}, rowCentre(d, 1));
    QCOMPARE(child<QTableWidget>(d, "lv1")->item(0, 0)->data(WorkerDialog::PictureRole).toInt(), 1);
    QCOMPARE(child<QTableWidget>(d, "lv1")->item(1, 0)->data(WorkerDialog::PictureRole).toInt(), 2);
    QCOMPARE(child<QTableWidget>(d, "lv1")->item(2, 0)->data(WorkerDialog::PictureRole).toInt(), 1);

    // The answer closes the message but not the dialog, which stays open with the focus in the
    // name box and the three workers as before.
    Prompts::queue(QMessageBox::Ok);
    QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);
    QCOMPARE(Prompts::shown(), QStringList{questionShown(QStringLiteral("姓名无填写"))});
    QVERIFY(d->isVisible());
    QCOMPARE(d->focusWidget(), child<QLineEdit>(d, "edt1"));
    QCOMPARE(f.workers().size(), 3);
}

// The job type of the last worker added comes preselected, a same name is a question, and a long
// job-type list shows whole.
void TestWorkerDialog::addingAgainIsQuicker() {
    ScriptedPrompts sp;
    QStringList seed = kSeed;
    // Ids 10 to 23 are 14 more job types; with the two of kSeed and the row for 不分类 the list has
    // 17 rows. arg() fills both %1, so id 10 is named 工种10.
    for (int id = 10; id < 24; ++id)
        seed << QStringLiteral("INSERT INTO worker_class VALUES (%1, '工种%1')").arg(id);
    MainFixture f(seed);
    WorkerDialog* d = f.w->findChild<WorkerDialog*>();
    auto* list = child<QTableWidget>(d, "lv1");
    QTest::mouseClick(child<QPushButton>(f.w.get(), "btnAddWorker"), Qt::LeftButton);
    QCOMPARE(list->rowCount(), 17);
    // 17 rows at 20 pixels come to 340, the least height at which the list could show them without
    // scrolling.
    QVERIFY(list->viewport()->height() >= 17 * 20);
    typeText(child<QLineEdit>(d, "edt1"), QStringLiteral("赵六"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(d, rowOf(d, QStringLiteral("焊工"))));
    confirm(d, QStringLiteral("enter"), -1);

    QTest::mouseClick(child<QPushButton>(f.w.get(), "btnAddWorker"), Qt::LeftButton);
    // 焊工 was chosen for 赵六 just before and is selected again without a click.
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(), QStringLiteral("焊工"));
    typeText(child<QLineEdit>(d, "edt1"), QStringLiteral("张三"));
    // No leaves the dialog open with the name in it, so the next confirm() raises the same
    // question again, and Yes then writes a second 张三.
    Prompts::queue(QMessageBox::No);
    confirm(d, QStringLiteral("enter"), -1);
    QVERIFY(d->isVisible());
    // The bars on both sides make the filter match a whole name and not a part of a longer one.
    QCOMPARE(f.workers().filter(QStringLiteral("|张三|")).size(), 1);
    Prompts::queue(QMessageBox::Yes);
    confirm(d, QStringLiteral("button"), -1);
    QVERIFY(!d->isVisible());
    QCOMPARE(f.workers().filter(QStringLiteral("|张三|")).size(), 2);
    QCOMPARE(Prompts::shown().filter(QStringLiteral("已有同名员工“张三”，仍要添加吗？")).size(), 2);
    QVERIFY2(sp.problems().isEmpty(), qPrintable(sp.problems()));
}

void TestWorkerDialog::editWorker_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("preselected");  // caption selected on opening, empty for none
    QTest::addColumn<QString>("pick");         // caption clicked before OK, empty for none
    QTest::addColumn<QString>("stored");
    // Header in the staff list under which the worker must stand afterwards. For job type 0 it
    // reads 未分类, while the row in the dialog is called 不分类.
    QTest::addColumn<QString>("group");

    QTest::newRow("move to another job type") << 1 << QStringLiteral("车工") << QStringLiteral("焊工")
                                              << QStringLiteral("1|张三改|2") << QStringLiteral("焊工");
    // Nothing is clicked, so the job type selected on opening stays.
    QTest::newRow("keep job type") << 4 << QStringLiteral("焊工") << QString() << QStringLiteral("4|王五改|2")
                                   << QStringLiteral("焊工");
    // A worker without a job type opens with no row selected, not with 不分类; confirming like that
    // stores 0 again.
    QTest::newRow("unclassified, nothing picked")
        << 2 << QString() << QString() << QStringLiteral("2|李四改|0") << QStringLiteral("未分类");
    QTest::newRow("pick 不分类") << 1 << QStringLiteral("车工") << QStringLiteral("不分类")
                                 << QStringLiteral("1|张三改|0") << QStringLiteral("未分类");
}

void TestWorkerDialog::editWorker() {
    QFETCH(int, id);
    QFETCH(QString, preselected);
    QFETCH(QString, pick);
    QFETCH(QString, stored);
    QFETCH(QString, group);
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    WorkerDialog* d = f.w->findChild<WorkerDialog*>();

    // The edit button works on the worker last pressed in the list.
    f.pressWorker(id);
    const QPoint pointer(300, 400);
    // Set before the click, because the dialog is placed beside the pointer as it opens: 300 + 50
    // and 400 - 105 give (350, 295).
    QCursor::setPos(pointer);
    QTest::mouseClick(child<QPushButton>(f.w.get(), "btnEdtWorker"), Qt::LeftButton);
    QVERIFY(d->isVisible());
    QCOMPARE(d->windowTitle(), QStringLiteral("修改信息"));
    QCOMPARE(child<QPushButton>(d, "btnOk")->text(), QStringLiteral("确定"));
    QCOMPARE(d->editedId(), id);
    QCOMPARE(d->focusWidget(), child<QLineEdit>(d, "edt1"));
    QCOMPARE(d->frameGeometry().topLeft(), QPoint(350, 295));
    const QList<QTableWidgetItem*> sel = child<QTableWidget>(d, "lv1")->selectedItems();
    QCOMPARE(sel.isEmpty() ? QString() : sel.first()->text(), preselected);

    const QString oldName = child<QLineEdit>(d, "edt1")->text();
    QCOMPARE(oldName, f.workerItem(id)->text());
    // With the old name selected, the typed text replaces it; otherwise the old name would stand
    // in the box twice.
    child<QLineEdit>(d, "edt1")->selectAll();
    typeText(child<QLineEdit>(d, "edt1"), oldName + QStringLiteral("改"));
    if (!pick.isEmpty())
        QTest::mouseClick(child<QTableWidget>(d, "lv1")->viewport(), Qt::LeftButton, {},
                          rowCentre(d, rowOf(d, pick)));
    // Key_Enter is the key of the number pad. confirm() sends Key_Return, so between them the
    // tests cover both keys.
    QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Enter);

    QVERIFY(!d->isVisible());
    QVERIFY(f.workers().contains(stored));
    // Still three: the row was changed in place and no new one was added.
    QCOMPARE(f.workers().size(), 3);
    // Placed under its group after the reload.
    QListWidgetItem* item = f.workerItem(id);
    QCOMPARE(item->text(), stored.section('|', 1, 1));
    StaffList* list = child<StaffList>(f.w.get(), "lvWorker");
    QString header;
    // Walks down to the worker and keeps the last header passed, which is the group that the
    // worker is shown in.
    for (int i = 0; i < list->count() && list->item(i) != item; ++i)
        if (StaffList::isHeader(list->item(i))) header = list->item(i)->text();
    QCOMPARE(header, group);
    QCOMPARE(f.w->focusWidget(), child<StaffList>(f.w.get(), "lvWorker"));
}

void TestWorkerDialog::editSecondWorkerAfterMainWindowClick() {
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    WorkerDialog* d = f.w->findChild<WorkerDialog*>();

    f.pressWorker(1);
    QTest::mouseClick(child<QPushButton>(f.w.get(), "btnEdtWorker"), Qt::LeftButton);
    QVERIFY(d->isVisible());
    // The dialog hides when the main window takes over the activation, so it has to be the active
    // window first.
    QVERIFY(waitActive(d));
    QCOMPARE(child<QLineEdit>(d, "edt1")->text(), QStringLiteral("张三"));

    // Activating the main window hides the dialog.
    f.w->activateWindow();
    QVERIFY(waitActive(f.w.get()));
    // A change of activation arrives through events, hence the polling check.
    QTRY_VERIFY(!d->isVisible());

    // The dialog was last filled for 张三; the next checks show that both the name shown and the row
    // written now belong to worker 4.
    f.pressWorker(4);
    QTest::mouseClick(child<QPushButton>(f.w.get(), "btnEdtWorker"), Qt::LeftButton);
    QVERIFY(d->isVisible());
    QCOMPARE(child<QLineEdit>(d, "edt1")->text(), QStringLiteral("王五"));
    child<QLineEdit>(d, "edt1")->setText(QStringLiteral("王五二"));
    QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);
    QCOMPARE(f.workers(), (QStringList{QStringLiteral("1|张三|5"), QStringLiteral("2|李四|0"),
                                       QStringLiteral("4|王五二|2")}));
}

void TestWorkerDialog::cancelWays_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << QStringLiteral("button");
    QTest::newRow("Esc in the name box") << QStringLiteral("esc");
    QTest::newRow("Esc in the list") << QStringLiteral("esclist");
    QTest::newRow("close box") << QStringLiteral("close");
}

void TestWorkerDialog::cancelWays() {
    QFETCH(QString, how);
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    WorkerDialog* d = f.w->findChild<WorkerDialog*>();
    const QStringList before = f.workers();
    f.pressWorker(1);
    QTest::mouseClick(child<QPushButton>(f.w.get(), "btnEdtWorker"), Qt::LeftButton);
    // Name and job type are both changed before cancelling, so a run that saved either of them
    // would show in the table.
    typeText(child<QLineEdit>(d, "edt1"), QStringLiteral("不要"));
    QTest::mouseClick(child<QTableWidget>(d, "lv1")->viewport(), Qt::LeftButton, {}, rowCentre(d, 1));
    if (how == QLatin1String("button")) QTest::mouseClick(child<QPushButton>(d, "btnCancel"), Qt::LeftButton);
    if (how == QLatin1String("esc")) QTest::keyClick(child<QLineEdit>(d, "edt1"), Qt::Key_Escape);
    // The list gets the key first here, and Esc still has to close the dialog.
    if (how == QLatin1String("esclist")) QTest::keyClick(child<QTableWidget>(d, "lv1"), Qt::Key_Escape);
    if (how == QLatin1String("close")) d->close();
    QVERIFY(!d->isVisible());
    QCOMPARE(f.workers(), before);
    QCOMPARE(f.w->focusWidget(), child<StaffList>(f.w.get(), "lvWorker"));

    // Opening again starts afresh.
    QTest::mouseClick(child<QPushButton>(f.w.get(), "btnAddWorker"), Qt::LeftButton);
    // The box last held the text typed for worker 1, so finding it empty shows that opening for a
    // new worker clears it. No worker was added in this run, so no job type is preselected either.
    QCOMPARE(child<QLineEdit>(d, "edt1")->text(), QString());
    QVERIFY(child<QTableWidget>(d, "lv1")->selectedItems().isEmpty());
}

void TestWorkerDialog::failedWriteKeepsDialogAndData() {
    ScriptedPrompts sp;
    MainFixture f(kSeed);
    WorkerDialog* d = f.w->findChild<WorkerDialog*>();
    // The job type is written after the name; its failure must take the name back with it.
    f.db().exec(
        QStringLiteral("CREATE TRIGGER t BEFORE UPDATE OF class_worker ON worker"
                       " BEGIN SELECT RAISE(ABORT, '注入的错误'); END"));
    const QStringList before = f.workers();
    f.pressWorker(1);
    QTest::mouseClick(child<QPushButton>(f.w.get(), "btnEdtWorker"), Qt::LeftButton);
    child<QLineEdit>(d, "edt1")->setText(QStringLiteral("新名字"));
    // Row 1 is 焊工 with id 2, while worker 1 has job type 5, so the job type really changes.
    QTest::mouseClick(child<QTableWidget>(d, "lv1")->viewport(), Qt::LeftButton, {}, rowCentre(d, 1));
    // Closes the error box.
    Prompts::queue(QMessageBox::Ok);
    QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);

    QCOMPARE(Prompts::shown().size(), 1);
    QVERIFY2(Prompts::shown().first().startsWith(QStringLiteral("Varelt工资|")),
             qPrintable(Prompts::shown().first()));
    QVERIFY2(Prompts::shown().first().contains(QStringLiteral("注入的错误")),
             qPrintable(Prompts::shown().first()));
    // The input survives the failure, so the user can try again or cancel, while the table is as
    // it was before.
    QVERIFY(d->isVisible());
    QCOMPARE(child<QLineEdit>(d, "edt1")->text(), QStringLiteral("新名字"));
    QCOMPARE(f.workers(), before);
}

void TestWorkerDialog::placeNearPointer_data() {
    QTest::addColumn<QPoint>("pointer");
    // Top left corner of the frame. With room on every side it lies 50 to the right of the pointer
    // and 105 above it.
    QTest::addColumn<QPoint>("expected");
    // Frame 260 x 280 on a screen of 1024 x 768 at (0, 0).
    QTest::newRow("room everywhere") << QPoint(300, 400) << QPoint(350, 295);
    // 60 - 105 is -45, above the screen, so y becomes 0.
    QTest::newRow("near the top") << QPoint(300, 60) << QPoint(350, 0);
    // 900 + 50 is 950, but a frame 260 wide fits no further right than 1024 - 260 = 764.
    QTest::newRow("near the right edge") << QPoint(900, 400) << QPoint(764, 295);
    // 760 - 105 is 655, but a frame 280 high fits no lower than 768 - 280 = 488.
    QTest::newRow("near the bottom") << QPoint(300, 760) << QPoint(350, 488);
}

void TestWorkerDialog::placeNearPointer() {
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, expected);
    // The result depends on the pointer, the frame size and the screen area passed in, so the
    // numbers hold on whatever screen the test runs.
    QCOMPARE(WorkerDialog::placeNearPointer(pointer, QSize(260, 280), QRect(0, 0, 1024, 768)), expected);
}

QTEST_MAIN(TestWorkerDialog)
#include "test_worker_dialog.moc"

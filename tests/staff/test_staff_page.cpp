/*
 * Checks how the staff page lists, searches, selects and deletes workers and offers them for
 * editing, by clicking and typing in a real main window over a small database. makeDb() writes the
 * rows before the window opens the file; afterwards the tests compare the list with texts from
 * screen() and with load indexes. A load index is a worker's place in the order read from the
 * database, so it stays the same while grouping moves the row about. Each test has its own
 * temporary file, and box answers are queued before the click that needs them.
 */
#include <QtTest>

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "staff/staff_list.h"
#include "staff/staff_page.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "support/test_support.h"
#include "ui/prompts.h"

namespace {

// One worker row to write. name is UTF-8 and merely borrowed: the bytes must outlive the makeDb()
// call that copies them into the database.
struct W {
    int id;
    const char* name;
    // Id of a job type; 0, or an id that no job type has, lists the worker as unclassified.
    int cls;
};

// Writes job types and workers, in the order given, into a new db.mdb in dir.
QString makeDb(const QTemporaryDir& dir, const QList<QPair<int, QString>>& jobTypes,
               const QList<W>& workers) {
    const QString path = dir.filePath(QStringLiteral("db.mdb"));
    // A connection of its own, destroyed on return and so before the caller's window opens the
    // same path.
    Database db(path);
    // Opening a new file has to leave the tables in place, as the inserts follow at once.
    db.open();
    // Insertion order matters, because job types are shown in the order they were added and not by
    // id. Ids go into the SQL as numbers; names are bound to the ?, so a quote in a name needs no
    // escaping.
    for (const auto& [id, name] : jobTypes)
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (%1, ?)").arg(id), {name});
    for (const W& w : workers)
        db.exec(QStringLiteral("INSERT INTO worker VALUES (%1, ?, %2)").arg(w.id).arg(w.cls),
                {QString::fromUtf8(w.name)});
    return path;
}

// The list as the user sees it, top to bottom: "[header]" or "name".
QStringList screen(StaffList* list) {
    // The brackets keep a header apart from a worker with the same text.
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << (StaffList::isHeader(list->item(i))
                    ? QLatin1Char('[') + list->item(i)->text() + QLatin1Char(']')
                    : list->item(i)->text());
    return out;
}

// Names may repeat, so selected workers are told apart by load index: the two 王伟 of kWorkers have
// the same text but are 0 and 2.
QList<int> selectedLoadIndexes(StaffList* list) {
    QList<int> out;
    for (QListWidgetItem* item : list->selectedWorkers()) out << item->data(StaffList::LoadIndexRole).toInt();
    return out;
}

// In viewport coordinates, so the mouse event has to be sent to list->viewport() and not to the
// list.
QPoint centreOf(StaffList* list, QListWidgetItem* item) {
    return list->visualItemRect(item).center();
}

// An empty spot of the list: below the last row.
QPoint emptySpot(StaffList* list) {
    // If the last row ends at 180 in a viewport 400 high, the spot is at y 200; in a viewport 190
    // high the second value, 187, applies and keeps the spot inside.
    QRect last = list->visualItemRect(list->item(list->count() - 1));
    return QPoint(list->viewport()->width() - 5,
                  std::min(last.bottom() + 20, list->viewport()->height() - 3));
}

// The ids come as 2, 1, 3, so a list sorted by id would put 车工 first and fail the comparisons. 包装
// has no workers.
const QList<QPair<int, QString>> kTypes = {
    {2, QStringLiteral("裁剪")}, {1, QStringLiteral("车工")}, {3, QStringLiteral("包装")}};
// Load indexes 0 to 4 are ids 1 to 5. 王伟 occurs twice with the same job type, 李娜 has none, and job
// type 9 of 张三 does not exist.
const QList<W> kWorkers = {{1, "王伟", 2}, {2, "李娜", 0}, {3, "王伟", 2}, {4, "张三", 9}, {5, "赵六", 1}};

// A shown main window over a fresh database holding kTypes and kWorkers, with scripted boxes.
struct StaffFixture {
    ScriptedPrompts sp;
    QTemporaryDir dir;
    // Declared after dir because makeDb() needs the folder when w is built, and because w has to
    // be destroyed before the folder is removed.
    MainWindow w;
    StaffFixture() : w(makeDb(dir, kTypes, kWorkers)) { w.show(); }
};

}  // namespace

class TestStaffPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupTestApplication(); }

    void listsWorkersByJobType() {
        StaffFixture f;
        MainWindow& w = f.w;
        StaffList* list = child<StaffList>(&w, "lvWorker");
        // Groups in the order the job types were added, "未分类" last; a job type without workers keeps its
        // header; a job type id that names nothing counts as unclassified; equal names are both listed.
        QCOMPARE(screen(list), (QStringList{"[裁剪]", "王伟", "王伟", "[车工]", "赵六", "[包装]", "[未分类]",
                                            "李娜", "张三"}));
        // workerItem() counts in load order and skips headers, so 0 is the first 王伟 although a
        // header stands above that row.
        QListWidgetItem* first = list->workerItem(0);
        QCOMPARE(first->data(StaffList::ClassNameRole).toString(), QStringLiteral("裁剪"));
        QCOMPARE(first->data(StaffList::IdRole).toString(), QStringLiteral("1"));
        // 李娜 has no job type: the role holds an empty text, not the 未分类 of the header.
        QCOMPARE(list->workerItem(1)->data(StaffList::ClassNameRole).toString(), QString());
        // An icon is not scaled up, so asking for 64 x 64 gives the size of the picture itself.
        QCOMPARE(list->workerItem(0)->icon().actualSize(QSize(64, 64)), QSize(45, 45));
        QCOMPARE(w.statusText(), QStringLiteral("进入员工管理界面，共有员工5人。"));

        // A screen reader finds the headers and the workers by their texts.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
        QStringList spoken;
        // Goes through the children that the list offers to assistive programs; one worker and one
        // header stand for the two kinds of row.
        for (int i = 0; i < iface->childCount(); ++i) spoken << iface->child(i)->text(QAccessible::Name);
        QVERIFY2(spoken.contains(QStringLiteral("赵六")), qPrintable(spoken.join(QLatin1Char(','))));
        QVERIFY(spoken.contains(QStringLiteral("未分类")));
    }

    void emptyDatabaseHasOnlyTheUnclassifiedGroup() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        // The path names no file yet, so the window starts from a new database.
        MainWindow w(dir.filePath(QStringLiteral("db.mdb")));
        QCOMPARE(screen(child<StaffList>(&w, "lvWorker")), QStringList{"[未分类]"});
        QCOMPARE(w.statusText(), QStringLiteral("进入员工管理界面，共有员工0人。"));
    }

    void picturesFollowTheSelection() {
        StaffFixture f;
        MainWindow& w = f.w;
        StaffList* list = child<StaffList>(&w, "lvWorker");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, list->workerItem(4)));
        // The clicked worker 4 is 赵六. Picture 2 marks a selected worker and 0 one that is not
        // selected.
        for (int i = 0; i < list->workerCount(); ++i)
            QCOMPARE(list->workerItem(i)->data(StaffList::PictureRole).toInt(), i == 4 ? 2 : 0);
        // Select all through the popup item: every worker, no header.
        child<QAction>(&w, "N5")->trigger();
        QCOMPARE(list->selectedWorkers().size(), 5);
        for (int i = 0; i < list->workerCount(); ++i)
            QCOMPARE(list->workerItem(i)->data(StaffList::PictureRole).toInt(), 2);
        // Headers are asked directly, because a count of workers would not reveal a header that
        // was selected too.
        for (int i = 0; i < list->count(); ++i)
            if (StaffList::isHeader(list->item(i))) QVERIFY(!list->item(i)->isSelected());
    }

    void groupingTurnsOffAndOn() {
        StaffFixture f;
        MainWindow& w = f.w;
        StaffList* list = child<StaffList>(&w, "lvWorker");
        QAction* grouping = child<QAction>(&w, "N10");
        QVERIFY(grouping->isChecked());
        // Selected before the list is rebuilt twice, so the last check shows that the selection
        // follows the worker. 张三 is fourth in load order but last on the grouped screen.
        list->workerItem(3)->setSelected(true);
        grouping->trigger();
        QVERIFY(!grouping->isChecked());
        // Without grouping the rows stand in load order and no header is left.
        QCOMPARE(screen(list), (QStringList{"王伟", "李娜", "王伟", "张三", "赵六"}));
        grouping->trigger();
        QVERIFY(grouping->isChecked());
        QCOMPARE(screen(list), (QStringList{"[裁剪]", "王伟", "王伟", "[车工]", "赵六", "[包装]", "[未分类]",
                                            "李娜", "张三"}));
        QCOMPARE(selectedLoadIndexes(list), QList<int>{3});
    }

    void popupEnablesDeleteAndEditOnlyWithASelection() {
        StaffFixture f;
        MainWindow& w = f.w;
        QMenu* menu = child<QMenu>(&w, "PopupMenu1");
        // First without and then with a selection, so the two actions are seen off and then on.
        // The states are read after popup(), and close() lets the menu open anew in the second
        // round.
        for (bool select : {false, true}) {
            child<StaffList>(&w, "lvWorker")->workerItem(0)->setSelected(select);
            menu->popup(QPoint(10, 10));
            QCOMPARE(child<QAction>(menu, "N2")->isEnabled(), select);
            QCOMPARE(child<QAction>(menu, "N3")->isEnabled(), select);
            QVERIFY(child<QAction>(menu, "N1")->isEnabled());
            menu->close();
        }
    }

    // names (class ids give the screen order), the load index selected before, the search text, and the
    // load indexes selected after each of several Enters (-1: nothing selected).
    void search_data() {
        // Qt Test runs search() once for each row below; QFETCH there takes the values by these
        // column names and needs the same types.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("classes");
        QTest::addColumn<int>("selectedBefore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("after");
        const QStringList names{"张三", "李四", "张三丰", "王五"};
        const QList<int> none{0, 0, 0, 0};
        // 张三 is also part of 张三丰, so indexes 0 and 2 match and the third Enter comes back to 0.
        QTest::newRow("two matches take turns") << names << none << -1 << "张三" << QList<int>{0, 2, 0};
        // The search goes on behind the selected worker 3, finds no one left and continues from
        // the top to 1. The second Enter goes full circle to the same worker.
        QTest::newRow("wraps after the last match") << names << none << 3 << "李" << QList<int>{1, 1};
        QTest::newRow("only match already selected") << names << none << 1 << "李四" << QList<int>{1};
        QTest::newRow("no match changes nothing") << names << none << 2 << "赵" << QList<int>{2};
        // An empty text is part of every name, so it needs a rule of its own: no one gets
        // selected.
        QTest::newRow("empty text finds nothing") << names << none << -1 << "" << QList<int>{-1};
        // A search that ignored case would stop at index 0, Tom, first.
        QTest::newRow("case matters")
            << QStringList{"Tom", "tom"} << QList<int>{0, 0} << -1 << "tom" << QList<int>{1, 1};
        // Worker 0 is listed second on screen (its job type comes second); the search follows load order.
        QTest::newRow("load order, not screen order")
            << names << QList<int>{2, 1, 1, 0} << -1 << "张" << QList<int>{0, 2, 0};
    }
    void search() {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, classes);
        QFETCH(int, selectedBefore);
        QFETCH(QString, text);
        QFETCH(QList<int>, after);
        ScriptedPrompts sp;
        QTemporaryDir dir;
        QList<W> workers;
        QList<QByteArray> utf8;
        // The W entries point into these byte arrays, so utf8 has to stay alive and unchanged
        // until makeDb() has returned.
        for (const QString& n : names) utf8 << n.toUtf8();
        for (int i = 0; i < names.size(); ++i) workers << W{i + 1, utf8[i].constData(), classes[i]};
        MainWindow w(makeDb(dir, {{1, QStringLiteral("甲")}, {2, QStringLiteral("乙")}}, workers));
        w.show();
        // A widget has the focus only in the active window, and hasFocus() at the end depends on
        // that.
        QApplication::setActiveWindow(&w);
        StaffList* list = child<StaffList>(&w, "lvWorker");
        QLineEdit* box = child<QLineEdit>(&w, "edtSearch");
        if (selectedBefore >= 0) list->workerItem(selectedBefore)->setSelected(true);
        box->setFocus();
        box->setText(text);  // Chinese comes from an input method, not from key codes
        // One Enter after the other on the same window with the text unchanged, so a data row
        // describes a whole walk through the matches.
        for (int expected : after) {
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(selectedLoadIndexes(list), expected < 0 ? QList<int>{} : QList<int>{expected});
        }
        // The focus stays in the box, so another Enter takes the user to the next match.
        QVERIFY(box->hasFocus());
    }

    void deleteAsksOnceAndDeletesTheSelection_data() {
        // The button travels as an int and is cast back where it is queued.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        // Load indexes 0, 2 and 3 are both 王伟 and 张三, which leaves 李娜 and 赵六.
        QTest::newRow("OK") << int(QMessageBox::Ok) << QStringList{"李娜", "赵六"};
        QTest::newRow("Cancel") << int(QMessageBox::Cancel)
                                << QStringList{"王伟", "李娜", "王伟", "张三", "赵六"};
    }
    void deleteAsksOnceAndDeletesTheSelection() {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        StaffFixture f;
        MainWindow& w = f.w;
        StaffPage* page = w.findChild<StaffPage*>();
        // Deleting reloads the list from the roster's signal, never by opening the file again.
        QSignalSpy reopened(&w.file(), &PayrollFile::fileReplaced);
        for (int i : {0, 2, 3}) child<StaffList>(&w, "lvWorker")->workerItem(i)->setSelected(true);
        Prompts::queue(static_cast<QMessageBox::StandardButton>(answer));
        QTest::mouseClick(child<QPushButton>(&w, "btnDelWorker"), Qt::LeftButton);
        // One entry for three selected workers: the question comes once. An entry holds title,
        // text, icon and buttons, parted by bars.
        QCOMPARE(Prompts::shown(),
                 QStringList{QStringLiteral("删除员工|删除员工是不可复原的，是否继续？|%1|%2")
                                 .arg(int(QMessageBox::Question))
                                 .arg(int(QMessageBox::Ok | QMessageBox::Cancel))});
        // With Cancel as the default, an Enter pressed too early deletes nothing.
        QCOMPARE(Prompts::shownDefaults(), QList<QMessageBox::StandardButton>{QMessageBox::Cancel});
        QStringList names;
        Query q = w.db().query(QStringLiteral("SELECT name_worker FROM worker ORDER BY rowid"));
        while (q.next()) names << q.text(0);
        QCOMPARE(names, left);
        QCOMPARE(page->workerCount(), int(left.size()));
        QCOMPARE(w.statusText(), QStringLiteral("进入员工管理界面，共有员工%1人。").arg(left.size()));
        QCOMPARE(reopened.count(), 0);
    }

    void deleteWithoutSelectionAsksNothing() {
        StaffFixture f;
        QTest::mouseClick(child<QPushButton>(&f.w, "btnDelWorker"), Qt::LeftButton);
        // No answer was queued, because no box may open.
        QVERIFY(Prompts::shown().isEmpty());
        QCOMPARE(f.w.findChild<StaffPage*>()->workerCount(), 5);
    }

    void failedDeleteDeletesNothing() {
        StaffFixture f;
        MainWindow& w = f.w;
        // The trigger makes the database itself refuse worker 4, in the middle of the selected
        // ids. If the deletes stood on their own, worker 1 could be gone already; five rows at the
        // end show that they succeed or fail together.
        w.db().exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON worker WHEN OLD.id = 4 BEGIN SELECT "
                           "RAISE(ABORT, '注入的错误'); END"));
        StaffPage* page = w.findChild<StaffPage*>();
        for (int i : {0, 3, 4})
            child<StaffList>(&w, "lvWorker")->workerItem(i)->setSelected(true);  // ids 1, 4, 5
        // One answer for the question and one for the error box that follows it.
        Prompts::queue(QMessageBox::Ok);
        Prompts::queue(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(&w, "btnDelWorker"), Qt::LeftButton);
        QCOMPARE(Prompts::shown().size(), 2);
        QVERIFY2(Prompts::shown()[1].startsWith(
                     QStringLiteral("Varelt工资|注入的错误|%1").arg(int(QMessageBox::Critical))),
                 qPrintable(Prompts::shown()[1]));
        QCOMPARE(w.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 5);
        QCOMPARE(page->workerCount(), 5);
    }

    void editNeedsAPressedWorker() {
        StaffFixture f;
        MainWindow& w = f.w;
        StaffPage* page = w.findChild<StaffPage*>();
        StaffList* list = child<StaffList>(&w, "lvWorker");
        // Keep the dialog out of it: this test is about when the page asks for one.
        QSignalSpy edits(page, &StaffPage::editWorkerRequested);

        // The page remembers the worker last pressed with the mouse. With none, neither this
        // button nor a double click on empty space asks for an edit.
        QTest::mouseClick(child<QPushButton>(&w, "btnEdtWorker"),
                          Qt::LeftButton);  // nothing pressed since start
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, emptySpot(list));
        QCOMPARE(edits.size(), 0);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, list->workerItem(2)));
        // Pointers are compared, since worker 2 shares its name with worker 0.
        QCOMPARE(page->editItem(), list->workerItem(2));
        QTest::mouseClick(child<QPushButton>(&w, "btnEdtWorker"), Qt::LeftButton);
        QCOMPARE(edits.size(), 1);

        // A press on empty space forgets the worker; so does a reload.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, emptySpot(list));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, emptySpot(list));
        QCOMPARE(page->editItem(), nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, list->workerItem(1)));
        // editItem() points at an item of the list, and a reload may replace the items, so the
        // pointer has to be dropped with them.
        page->reload();
        QCOMPARE(page->editItem(), nullptr);

        // A page switch forgets it too.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, list->workerItem(1)));
        QTest::mouseClick(child<QWidget>(&w, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(page->editItem(), nullptr);
        // The one request counted is that of the button; the steps that forget a worker have sent
        // none.
        QCOMPARE(edits.size(), 1);
    }
};

QTEST_MAIN(TestStaffPage)
#include "test_staff_page.moc"

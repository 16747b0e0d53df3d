// Closing the books and the change log: what a closed day refuses, what every write logs in its own
// transaction, and on a server what a clerk may do to the log and what a close does to another clerk's
// open day.
#include <QtTest>

#include <functional>

#include "bonus/reward_records.h"
#include "daily/day_document.h"
#include "settle/settlement.h"
#include "staff/roster.h"
#include "staff/workers.h"
#include "store/change_log.h"
#include "store/closing.h"
#include "store/database.h"
#include "store/worker_nodes.h"
#include "support/temp_db.h"

namespace {

// Two workers; 李萍 has a November day, a November reward and a November advance; 王芳 only December.
void fillMonths(Database& db) {
    // Plain SQL goes past the functions that log, so change_log starts empty and the tests can
    // count its rows from zero.
    db.transaction([&] {
        db.exec(QStringLiteral("INSERT INTO worker VALUES (1, '李萍', 0), (2, '王芳', 0)"));
        db.exec(QStringLiteral("INSERT INTO salary VALUES (20251120, 1, '计件', 2, 10, 20, '2025-11-20')"));
        db.exec(QStringLiteral("INSERT INTO salary VALUES (20251205, 2, '计件', 2, 5, 10, '2025-12-05')"));
        db.exec(QStringLiteral("INSERT INTO JK VALUES (1, 1, 30, '2025-11-20', '全勤')"));
        db.exec(QStringLiteral("INSERT INTO advance VALUES (1, 1, 500, '2025-11-20', '')"));
    });
}

// Every row of the payroll's tables as text, the log included: what a refusal must leave as it was.
QString everything(Database& db) {
    QStringList out;
    for (const char* table : {"worker", "salary", "JK", "advance", "worker_left", "closing", "change_log"}) {
        Query q = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
        while (q.next()) {
            QStringList cells;
            // An invalid value marks the end of the row, so the loop needs no column count and a
            // column added to a table joins the comparison by itself.
            for (int c = 0; q.value(c).isValid(); ++c) cells << q.text(c);
            out << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

// Looks at worker 1 only. fillMonths gives her one reward and one advance, so the flag picks
// exactly one record; without a match the result is a default Record.
rewards::Record shownRecord(Database& db, bool advance) {
    for (const rewards::Record& r : rewards::loadRecords(db, {{1, QStringLiteral("李萍")}}))
        if (r.advance == advance) return r;
    return {};
}

// Changes one worker's November day in a document loaded for it.
void typeNovember(DayDocument& doc) {
    doc.load(QDate(2025, 11, 20));
    // Row 0 is 李萍, whose stored 10 / 20 becomes 12 / 24 (2 * 12 = 24). A failing QVERIFY returns
    // from this helper only, so the calling test still runs on.
    QVERIFY(doc.sheet().commit(0, {QStringLiteral("计件"), QStringLiteral("2"), QStringLiteral("12"), QStringLiteral("24")}));
}

using Action = std::function<void(Database&)>;

}  // namespace

// QTest::addColumn and QFETCH carry the action in a QVariant, which needs the type declared, and
// the macro has to stand outside the namespace.
Q_DECLARE_METATYPE(Action)

class TestClosing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("PAYROLL_CHECK_NOTES", "1"); }

    void aClosedDayRefusesEveryChangeAndNamesTheDate_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("refused");
        // This row closes the books itself, since the document must be loaded and edited while the
        // day is still open. The rows built with closed() start from books already closed.
        QTest::newRow("day save") << Action([](Database& db) {
            DayDocument doc(db);
            typeNovember(doc);
            closing::close(db, QDate(2025, 11, 30));  // after the day was opened
            doc.save();
        }) << QStringLiteral("保存2025/11/20的工资");
        // Closes through 30 November, then runs the body. The body is captured by copy because the
        // returned Action outlives the argument it was built from.
        auto closed = [](const Action& body) {
            return Action([body](Database& db) {
                closing::close(db, QDate(2025, 11, 30));
                body(db);
            });
        };
        // The target, 21 November, has no rows of its own, so it is the date alone that gets the
        // copy refused.
        QTest::newRow("copy onto the day") << closed([](Database& db) {
            DayDocument doc(db);
            doc.load(QDate(2025, 11, 21));
            doc.copyDay(QDate(2025, 11, 20), {0, 1});
        }) << QStringLiteral("复制到2025/11/21");
        // Dated on the closing day itself: the close includes its last day.
        QTest::newRow("add reward") << closed([](Database& db) {
            rewards::addRecords(db, {2}, rewards::Kind::Reward, 5, QStringLiteral("2025-11-30"), {});
        }) << QStringLiteral("添加奖励");
        QTest::newRow("add advance") << closed([](Database& db) {
            rewards::addRecords(db, {2}, rewards::Kind::Advance, 5, QStringLiteral("2025-11-01"), {});
        }) << QStringLiteral("添加借支");
        // The record is looked up after the close, so reading a closed month must still work; only
        // the change is refused.
        QTest::newRow("edit reward") << closed([](Database& db) {
            rewards::editRecord(db, shownRecord(db, false), 40, QStringLiteral("全勤"));
        }) << QStringLiteral("改动 2025/11/20 的奖励");
        QTest::newRow("delete advance") << closed([](Database& db) {
            rewards::deleteRecords(db, {shownRecord(db, true)});
        }) << QStringLiteral("的借支");
        QTest::newRow("delete worker with November rows") << closed([](Database& db) {
            deleteWorkers(db, {{1, QStringLiteral("李萍"), QString()}});
        }) << QStringLiteral("删除在已结账期间有工资或奖罚记录的员工：李萍");
        // fillMonths gives 王芳 nothing in November, so this advance of 900 is what she has to carry
        // over. Plain SQL can still write it after the close, as the refusal comes from the
        // program's own functions.
        QTest::newRow("carry over into the closed end") << closed([](Database& db) {
            db.exec(QStringLiteral("INSERT INTO advance VALUES (2, 2, 900, '2025-11-25', '')"));
            settle::carryOver(db, {2}, QDate(2025, 11, 1), QDate(2025, 11, 30));
        }) << QStringLiteral("结转到已结账的");
    }

    void aClosedDayRefusesEveryChangeAndNamesTheDate() {
        QFETCH(Action, action);
        QFETCH(QString, refused);
        TempDb temp;
        Database& db = temp.db();
        fillMonths(db);
        // Each refusal has to tell the clerk three things: the date the books are closed through,
        // which action was refused, and that reopening is the way out.
        const QString message = refusal([&] { action(db); });
        QVERIFY2(message.contains(QStringLiteral("已经结账到 2025/11/30")), qPrintable(message));
        QVERIFY2(message.contains(refused), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("反结账")), qPrintable(message));
        // Nothing but the close itself was written: one closing row, one log row.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM change_log")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT kind FROM change_log")).toString(), changelog::kind::close);
        // These values are the ones fillMonths wrote, so a change that slipped through shows: an
        // edited reward would read 40, not 30. The advance table is left out of the counts because
        // the carry-over case adds a row to it itself.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM salary")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM JK")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT money FROM JK")).toDouble(), 30.0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker_left")).toInt(), 0);
    }

    void theDayAfterTheCloseAndAReopenedDayAreLoggedWithOldAndNewValues() {
        TempDb temp;
        Database& db = temp.db();
        fillMonths(db);
        closing::close(db, QDate(2025, 11, 30));
        {
            DayDocument december(db);
            december.load(QDate(2025, 12, 5));
            // Row 1 is 王芳, going from 5 / 10 to 8 / 16. Her day lies after the close, so the save
            // must pass.
            QVERIFY(december.sheet().commit(1, {QStringLiteral("计件"), QStringLiteral("2"), QStringLiteral("8"), QStringLiteral("16")}));
            QVERIFY(december.save());
        }
        // Reopening wants a reason, and from a day that is closed.
        QVERIFY_THROWS_EXCEPTION(InputError, closing::reopen(db, QDate(2025, 11, 1), QStringLiteral("  ")));
        // 1 December is the first day still open, so there is nothing to reopen from it.
        QVERIFY(refusal([&] { closing::reopen(db, QDate(2025, 12, 1), QStringLiteral("错")); })
                    .contains(QStringLiteral("没有结账")));
        // Reopening from a day moves the close to the day before: 15 November gives 14 November.
        // That opens 20 November for the edit below, with the earlier days still closed.
        closing::reopen(db, QDate(2025, 11, 15), QStringLiteral("李萍11月20日工作量记错"));
        QCOMPARE(closing::closedThrough(db), QDate(2025, 11, 14));
        DayDocument november(db);
        typeNovember(november);
        QVERIFY(november.save());

        // An empty filter takes in the whole log, and the limit of 100 is far above the five rows
        // expected: one for the close, one for each of the two saves, and two for the reopening,
        // whose reason and date are logged apart.
        const QVector<changelog::Row> log = changelog::read(db, {}, 100);
        QStringList lines;
        for (const changelog::Row& r : log)
            lines << QStringList{r.kind, r.workerName, r.day.toString(Qt::ISODate), r.field, r.oldValue, r.newValue}
                         .join(QLatin1Char('|'));
        // Newest first; a day row names only the fields that changed.
        QCOMPARE(lines, (QStringList{
                            QStringLiteral("当天录入|李萍|2025-11-20|工作量、今日工资|10 / 20|12 / 24"),
                            QStringLiteral("反结账||2025-11-15|原因||李萍11月20日工作量记错"),
                            QStringLiteral("反结账||2025-11-15|结账日期|2025-11-30|2025-11-14"),
                            QStringLiteral("当天录入|王芳|2025-12-05|工作量、今日工资|5 / 10|8 / 16"),
                            QStringLiteral("结账||2025-11-30|结账日期||2025-11-30"),
                        }));
        QVERIFY(!log.front().who.isEmpty());
        // The window's filters: by worker and by kind.
        QCOMPARE(changelog::read(db, {{}, {}, 2, {}}, 100).size(), 1);
        // One reopening yields 2 here because its reason and its date change are separate rows of
        // the same kind. The filter by worker finds only the December save, as rows about closing
        // name no worker.
        QCOMPARE(changelog::read(db, {{}, {}, 0, changelog::kind::reopen}, 100).size(), 2);
    }

    void eachWriteLogsWhatItChanged() {
        TempDb temp;
        Database& db = temp.db();
        fillMonths(db);
        const int id = addWorker(db, QStringLiteral("张伟"), 0);
        // The empty optional leaves the worker's class alone, so the log must show a change of
        // name and nothing else.
        updateWorker(db, {id, QStringLiteral("张伟"), QString()}, QStringLiteral("张玮"), std::nullopt);
        // The penalty is given as 5 and logged as -5: the kind decides the sign, not the caller.
        rewards::addRecords(db, {2}, rewards::Kind::Penalty, 5, QStringLiteral("2025-12-06"), QStringLiteral("迟到"));
        // Nothing is closed in this test, so the November reward may be edited. It goes from 30 to
        // 35 with the same note, yet the log gives amount and note together on both sides.
        rewards::editRecord(db, shownRecord(db, false), 35, QStringLiteral("全勤"));
        deleteWorkers(db, {{id, QStringLiteral("张玮"), QString()}});
        QStringList lines;
        for (const changelog::Row& r : changelog::read(db, {}, 100))
            lines << QStringList{r.kind, r.field, r.oldValue, r.newValue}.join(QLatin1Char('|'));
        // Five writes, five rows, newest first, so the list reads in the reverse order of the
        // calls above. An added record has no old value and a deleted one no new value.
        QCOMPARE(lines, (QStringList{
                            QStringLiteral("员工|删除员工|张玮|"),
                            QStringLiteral("奖罚借支|奖励|金额 30；说明 全勤|金额 35；说明 全勤"),
                            QStringLiteral("奖罚借支|扣罚||金额 -5；说明 迟到"),
                            QStringLiteral("员工|姓名|张伟|张玮"),
                            QStringLiteral("员工|添加员工||张伟（工种 未分类）"),
                        }));
    }

    void aWriteWhoseLogRowIsRefusedWritesNothing() {
        // Nothing commits unlogged: the log row fails, so the day's rows go back too.
        TempDb temp;
        Database& db = temp.db();
        fillMonths(db);
        // Taken before the save, so the comparison below shows both that the day's rows went back
        // and that no log row stayed.
        const QString before = everything(db);
        TempDb::refuseInsert(db, QStringLiteral("change_log"), QStringLiteral("NEW.kind <> ''"),
                             QStringLiteral("log refused"));
        DayDocument doc(db);
        // No close exists here, so the log insert is the one thing that can stop this save.
        doc.load(QDate(2025, 12, 5));
        QVERIFY(doc.sheet().commit(1, {QStringLiteral("计件"), QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("18")}));
        QVERIFY(refusal([&] { doc.save(); }).contains(QStringLiteral("log refused")));
        TempDb::allowInserts(db, QStringLiteral("change_log"));
        QCOMPARE(everything(db), before);
        // The document still counts as changed after the failed save, so what the clerk typed is
        // not taken for stored.
        QVERIFY(doc.isModified());
    }

    void aCloseByOneClerkRefusesTheOthersOpenDayWhole() {
        // The other clerk's connection loaded and changed two workers' November day before the close.
        TempDb temp;
        Database& db = temp.db();
        fillMonths(db);
        // A second connection to the same database stands for the other clerk. Its document is
        // loaded before the close and can learn of it only when it saves.
        const std::unique_ptr<Database> other = temp.connectAgain();
        DayDocument open(*other);
        open.load(QDate(2025, 11, 20));
        QVERIFY(open.sheet().commit(0, {QStringLiteral("计件"), QStringLiteral("2"), QStringLiteral("11"), QStringLiteral("22")}));
        // 王芳 has no stored row on this day, so the save holds a new row as well as a change to
        // 李萍's, and neither may get through.
        QVERIFY(open.sheet().commit(1, {QStringLiteral("计件"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("6")}));
        closing::close(db, QDate(2025, 11, 30));
        // Taken after the close, so its closing row and log row belong to the expected state and
        // only the refused save could make a difference.
        const QString before = everything(db);
        const QString message = refusal([&] { open.save(); });
        QVERIFY2(message.contains(QStringLiteral("已经结账到 2025/11/30")), qPrintable(message));
        QCOMPARE(everything(db), before);
        // The refusal also updates the document: it now knows that its day is closed, though it
        // was open when loaded.
        QVERIFY(open.isClosed());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestClosing)
#include "test_closing.moc"

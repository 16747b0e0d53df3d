/*
 * Checks that edits and deletions based on outdated rows are refused, and that those based on
 * current rows go through. Each row of the table test pairs two steps: one writes through a second
 * connection, then the other saves through the first connection what it had been shown before. The
 * second step must throw a DbError that names the kind of entry and its name as shown, and a text
 * snapshot of the tables must stay the same. The last test covers the accepted changes, with a
 * rename made elsewhere to a job type that this side leaves alone.
 */
#include <QtTest>

#include <functional>

#include "bonus/reward_records.h"
#include "staff/job_types.h"
#include "staff/roster.h"
#include "staff/workers.h"
#include "store/database.h"
#include "support/temp_db.h"

namespace {

// Every row of the roster and the records, to see that a refused change wrote nothing.
QString contents(Database& db) {
    QStringList out;
    for (const char* sql :
         {"SELECT id, name_worker, class_worker FROM worker ORDER BY id",
          "SELECT class_id, class_name FROM worker_class ORDER BY class_id",
          "SELECT jkid, id, money, expn FROM JK ORDER BY jkid", "SELECT id FROM worker_left"}) {
        // Three columns are joined whatever the query has, so a job type, with two, ends in a bar:
        // "1|车工|". The fixed order of tables and ids lets a test pick lines by position.
        Query q = db.query(QString::fromLatin1(sql));
        while (q.next()) out << q.text(0) + QLatin1Char('|') + q.text(1) + QLatin1Char('|') + q.text(2);
    }
    return out.join(QLatin1Char('\n'));
}

using Step = std::function<void(Database&)>;

}  // namespace

// QTest keeps the table's values by meta type, so addColumn and QFETCH need Step declared, and the
// macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)

// Two windows on one file, or two computers on a shared folder: the one that saves second must not undo
// what the first saved after the second was shown the rows.
class TestChangedElsewhere : public QObject {
    Q_OBJECT
private slots:
    void refusedWithTheNameAndNothingWritten_data() {
        QTest::addColumn<Step>("elsewhere");  // what the other window saves
        QTest::addColumn<Step>("here");       // what this window then saves, from what it showed
        QTest::addColumn<QString>("named");   // what|the name as shown

        const ShownWorker jia{1, QStringLiteral("甲"), QStringLiteral("车工")};
        // These shown values equal the rows the test inserts, so a refusal can only come from what
        // the other step changed.
        const rewards::Record record{
            1, 1, QStringLiteral("甲"), -50.0, QStringLiteral("2026-12-08"), QStringLiteral("迟到"), false, 0, {}};
        const QVector<JobTypeRow> shownTypes{{1, QStringLiteral("车工")}, {2, QStringLiteral("钳工")}};
        // The steps run after this function has returned. The captured pointer stays valid because
        // it points to a string literal, and the steps below copy the shown values with [=] for
        // the same reason.
        auto run = [](const char* sql) {
            return Step([sql](Database& db) { db.exec(QString::fromUtf8(sql)); });
        };

        QTest::newRow("worker renamed, then edited")
            << run("UPDATE worker SET name_worker = '甲甲' WHERE id = 1")
            << Step([=](Database& db) { updateWorker(db, jia, QStringLiteral("甲一"), std::nullopt); })
            << "员工|甲";
        // Only the job type differs here, from 1 to 2, so comparing the name alone would let this
        // edit through.
        QTest::newRow("worker moved to another job type, then edited")
            << run("UPDATE worker SET class_worker = 2 WHERE id = 1")
            << Step([=](Database& db) { updateWorker(db, jia, QStringLiteral("甲一"), 1); }) << "员工|甲";
        // With the row gone an UPDATE would match nothing and raise no error by itself, yet the
        // edit must still be refused.
        QTest::newRow("worker deleted, then edited")
            << run("DELETE FROM worker WHERE id = 1")
            << Step([=](Database& db) { updateWorker(db, jia, QStringLiteral("甲一"), std::nullopt); })
            << "员工|甲";
        QTest::newRow("worker renamed, then deleted")
            << run("UPDATE worker SET name_worker = '甲甲' WHERE id = 1")
            << Step([=](Database& db) { deleteWorkers(db, {jia}); }) << "员工|甲";
        QTest::newRow("job type renamed, then renamed")
            << run("UPDATE worker_class SET class_name = '铣工' WHERE class_id = 1")
            << Step([=](Database& db) {
                   saveJobTypes(db, {{1, QStringLiteral("车床工")}, {2, QStringLiteral("钳工")}}, {},
                                shownTypes);
               })
            << "工种|车工";
        QTest::newRow("job type renamed, then removed")
            << run("UPDATE worker_class SET class_name = '铣工' WHERE class_id = 1")
            << Step([=](Database& db) {
                   // The job type to remove is passed by id, while shownTypes supplies the old
                   // name 车工 to compare and to report.
                   saveJobTypes(db, {{2, QStringLiteral("钳工")}}, {1}, shownTypes);
               })
            << "工种|车工";
        QTest::newRow("record changed, then edited")
            << run("UPDATE JK SET money = -80 WHERE jkid = 1") << Step([=](Database& db) {
                   rewards::editRecord(db, record, -60.0, QStringLiteral("迟到"));
               })
            << "奖罚记录|甲 2026/12/8";
        QTest::newRow("record deleted, then edited")
            << run("DELETE FROM JK WHERE jkid = 1")
            << Step([=](Database& db) { rewards::editRecord(db, record, -60.0, QString()); })
            << "奖罚记录|甲 2026/12/8";
        // The amount is still -50, so the deletion has to compare the record's text as well.
        QTest::newRow("record's text changed, then deleted")
            << run("UPDATE JK SET expn = '早退' WHERE jkid = 1")
            << Step([=](Database& db) { rewards::deleteRecords(db, {record}); }) << "奖罚记录|甲 2026/12/8";
    }
    void refusedWithTheNameAndNothingWritten() {
        QFETCH(Step, elsewhere);
        QFETCH(Step, here);
        QFETCH(QString, named);
        TempDb t;
        Database& db = t.db();
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工'), (2, '钳工')"));
        db.exec(QStringLiteral("INSERT INTO worker VALUES (1, '甲', 1), (2, '乙', 1)"));
        db.exec(QStringLiteral("INSERT INTO JK VALUES (1, 1, -50, '2026-12-08', '迟到')"));

        elsewhere(*t.connectAgain());
        // Taken after the other step, so the final comparison proves both that the other change
        // survived and that nothing was added to it.
        const QString saved = contents(db);
        try {
            here(db);
            // Reached only if no error was thrown.
            QFAIL("the change was written over the other window's");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("已被其他窗口")), qPrintable(e.message()));
            // The part before the bar must open the message and the rest must follow a colon:
            // "员工|甲" asks for "以下员工" at the start and "：甲" further on.
            QVERIFY2(e.message().startsWith(QStringLiteral("以下") + named.section(QLatin1Char('|'), 0, 0)),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("：") + named.section(QLatin1Char('|'), 1)),
                     qPrintable(e.message()));
        }
        QCOMPARE(contents(db), saved);
    }

    void changesAsShownGoThroughAndKeepOtherRenames() {
        TempDb t;
        Database& db = t.db();
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工'), (2, '钳工')"));
        db.exec(QStringLiteral("INSERT INTO worker VALUES (1, '甲', 1)"));
        db.exec(QStringLiteral("INSERT INTO JK VALUES (1, 1, -50, '2026-12-08', '迟到')"));
        // Another window renames 钳工; this one renames 车工 from a list that still shows 钳工.
        t.connectAgain()->exec(
            QStringLiteral("UPDATE worker_class SET class_name = '铣工' WHERE class_id = 2"));
        // 钳工 is the same in the new and the shown list, so it counts as untouched: it neither
        // blocks the save nor overwrites 铣工.
        saveJobTypes(db, {{1, QStringLiteral("车床工")}, {2, QStringLiteral("钳工")}}, {},
                     {{1, QStringLiteral("车工")}, {2, QStringLiteral("钳工")}});
        QCOMPARE(contents(db).section(QLatin1Char('\n'), 1, 2), QStringLiteral("1|车床工|\n2|铣工|"));

        // The shown job type must be the new name 车床工, since the save above has already changed
        // it; likewise the record below carries the new name 甲一.
        updateWorker(db, {1, QStringLiteral("甲"), QStringLiteral("车床工")}, QStringLiteral("甲一"), 2);
        rewards::editRecord(
            db, {1, 1, QStringLiteral("甲一"), -50.0, QStringLiteral("2026-12-08"), QStringLiteral("迟到"), false, 0, {}},
            -60.0, QStringLiteral("迟到两次"));
        QCOMPARE(contents(db), QStringLiteral("1|甲一|2\n1|车床工|\n2|铣工|\n1|1|-60"));
    }
};

// Only the database is used, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestChangedElsewhere)
#include "test_changed_elsewhere.moc"

/*
 * Checks which id a new worker gets and what deleting a worker leaves behind. An id counts as
 * taken while a row of worker, salary or JK carries it, so wages of someone deleted are not passed
 * on to a newcomer. The first test feeds unusedWorkerId() and addWorker() the same prepared rows;
 * the second follows one deletion through the roster, the day sheet, the settlement and the pay
 * sheet, then hires again to see which ids come back.
 */
#include <QtTest>

#include "daily/day_sheet.h"
#include "reports/pay_sheet.h"
#include "settle/settlement.h"
#include "staff/roster.h"
#include "staff/workers.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/texts.h"
#include "support/test_support.h"

class TestNewWorkerId : public QObject {
    Q_OBJECT
private slots:
    void firstIdNoRowUses_data() {
        QTest::addColumn<QList<int>>("workers");
        QTest::addColumn<QList<int>>("wageRows");  // worker ids of salary rows
        QTest::addColumn<QList<int>>("records");   // worker ids of JK rows
        QTest::addColumn<int>("expected");
        QTest::newRow("empty file") << QList<int>{} << QList<int>{} << QList<int>{} << 1;
        QTest::newRow("gap among workers") << QList<int>{1, 2, 4} << QList<int>{} << QList<int>{} << 3;
        QTest::newRow("gap at the start") << QList<int>{2, 3} << QList<int>{} << QList<int>{} << 1;
        // Worker id 3 has no worker row but still owns wages, so the gap 1, 2, _, 4 may not be
        // filled and the answer is 5.
        QTest::newRow("a deleted worker's wages")
            << QList<int>{1, 2, 4} << QList<int>{3, 1} << QList<int>{} << 5;
        QTest::newRow("a deleted worker's record only") << QList<int>{} << QList<int>{} << QList<int>{1} << 2;
        // Ids count across the three tables together: 1 from worker, 2 and 5 from salary, 3 and 4
        // from JK leave 6. The repeated 2 checks that several rows of one id do no harm.
        QTest::newRow("all three") << QList<int>{1} << QList<int>{2, 2, 5} << QList<int>{3, 4} << 6;
        // The answer is the lowest free id, not one past the highest: 7 and 9 are in use, yet 2 is
        // given.
        QTest::newRow("rows of ids beyond the gap") << QList<int>{1} << QList<int>{7} << QList<int>{9} << 2;
    }
    void firstIdNoRowUses() {
        QFETCH(QList<int>, workers);
        QFETCH(QList<int>, wageRows);
        QFETCH(QList<int>, records);
        QFETCH(int, expected);
        TempDb t;
        Database& db = t.db();
        for (int id : workers) db.exec(QStringLiteral("INSERT INTO worker VALUES (%1, 'w', 0)").arg(id));
        for (int id : wageRows)
            db.exec(QStringLiteral("INSERT INTO salary VALUES (20110301, %1, '件', 1, 1, 1, '2011-03-01')")
                        .arg(id));
        // JK rows have a key of their own, so it counts up from 1 apart from the worker ids.
        int jkid = 1;
        for (int id : records)
            db.exec(
                QStringLiteral("INSERT INTO JK VALUES (%1, %2, 5, '2011-03-01', '')").arg(jkid++).arg(id));
        // Asked before addWorker(), because adding the worker takes the very id that is expected.
        QCOMPARE(unusedWorkerId(db), expected);
        QCOMPARE(addWorker(db, QStringLiteral("新人"), 0), expected);
    }

    // 乙 worked 12/01-12/07 and got a penalty, and is deleted on 12/10: she is kept as a former worker.
    void workerWithRowsIsKeptAsAFormerWorker() {
        AppClock::fix(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        TempDb t;
        Database& db = t.db();
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工')"));
        const int jia = addWorker(db, QStringLiteral("甲"), 1);
        const int yi = addWorker(db, QStringLiteral("乙"), 1);
        const int ding = addWorker(db, QStringLiteral("丁"), 1);
        // Seven days of 2 × 46.46 = 92.92 make the 650.44 expected below; the first column is the
        // date as a number, 20261201 to 20261207.
        for (int d = 1; d <= 7; ++d)
            db.exec(QStringLiteral("INSERT INTO salary VALUES (?, ?, '件', 2, 46.46, 92.92, ?)"),
                    {20261200 + d, yi, QDate(2026, 12, d).toString(Qt::ISODate)});
        db.exec(QStringLiteral("INSERT INTO JK VALUES (1, ?, -50, '2026-12-08', '迟到')"), {yi});

        const WorkerHoldings held = holdingsOf(db, {yi});
        QCOMPARE(held.wageDays, 7);
        QCOMPARE(held.records, 1);
        // Just the first line of the question is compared.
        QCOMPARE(deleteQuestion(1, held).section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("该员工在数据中有 7 天工资记录（合计 ¥650.44）和 1 条奖罚记录。"));
        QCOMPARE(deleteQuestion(1, holdingsOf(db, {ding})),
                 QStringLiteral("删除员工是不可复原的，是否继续？"));
        deleteWorkers(db, {{yi, QStringLiteral("乙"), QStringLiteral("车工")},
                           {ding, QStringLiteral("丁"), QStringLiteral("车工")}});

        // Gone from the roster and the day sheet.
        QStringList roster;
        for (const RosterEntry& w : loadRoster(db).workers) roster << w.name;
        QCOMPARE(roster, QStringList{QStringLiteral("甲")});
        DaySheet sheet(db);
        // 3 December is a day on which 乙 has wages, and still the sheet shows 甲 alone.
        sheet.loadDay(QDateTime(QDate(2026, 12, 3), QTime(8, 0)));
        QCOMPARE(sheet.workerNum(), 1);
        QCOMPARE(sheet.workerName(0), QStringLiteral("甲"));

        // Still in the settlement and the pay sheet of December, under her name and job type.
        const settle::Settlement december =
            settle::loadSettlement(db, allWorkersNode(), QDate(2026, 12, 1), QDate(2026, 12, 31));
        // 甲 is listed without any rows because she is still on the roster, and 乙 because of her
        // rows; 丁 has neither. This order makes rows[1] the row of 乙 in the checks that follow.
        QCOMPARE(december.workerIds(), (QVector<int>{jia, yi}));
        QCOMPARE(december.rows[1].name, QStringLiteral("乙"));
        QCOMPARE(texts::money(*december.rows[1].baseWage), QStringLiteral("650.44"));
        QCOMPARE(*december.rows[1].penalties, -50.0);
        // 650.44 of wages less the penalty of 50.
        QCOMPARE(texts::money(december.total), QStringLiteral("600.44"));
        // The pay sheet is read back from the table filled here, so the filling has to come first.
        // The mark for a former worker appears in the pay sheet's name, while the settlement above
        // keeps the plain one.
        report::fillPaySheetTable(db, december.rows);
        const report::PaySheetData sheetData =
            report::readPaySheetTable(db, QDate(2026, 12, 1), QDate(2026, 12, 31), QDate(2026, 12, 31));
        QCOMPARE(sheetData.rows[1].name, QStringLiteral("乙（离职）"));
        QCOMPARE(sheetData.rows[1].jobType, QStringLiteral("车工"));
        // Seven wage rows and one penalty.
        QCOMPARE(settle::loadPersonalDetail(db, yi, QDate(2026, 12, 1), QDate(2026, 12, 31)).size(), 8);
        // Not in a period in which she has no rows.
        QCOMPARE(
            settle::loadSettlement(db, allWorkersNode(), QDate(2027, 1, 1), QDate(2027, 1, 31)).workerIds(),
            QVector<int>{jia});

        // 丁 had no rows and is gone; her id may be given out again, 乙's never.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker WHERE id = ?"), {ding}).toInt(), 0);
        // The ids were given as 1, 2 and 3. With 丁 gone, 3 is the lowest free one, since the wages
        // of 乙 still hold 2.
        const int bing = addWorker(db, QStringLiteral("丙"), 0);
        QCOMPARE(bing, ding);
        QVERIFY(addWorker(db, QStringLiteral("戊"), 0) != yi);
        AppClock::fix({});
    }
};

QTEST_GUILESS_MAIN(TestNewWorkerId)
#include "test_new_worker_id.moc"

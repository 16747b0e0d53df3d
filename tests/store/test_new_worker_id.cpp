#include <QtTest>

#include "settle/settlement.h"
#include "staff/roster.h"
#include "staff/workers.h"
#include "store/database.h"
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
        QTest::newRow("a deleted worker's wages")
            << QList<int>{1, 2, 4} << QList<int>{3, 1} << QList<int>{} << 5;
        QTest::newRow("a deleted worker's record only") << QList<int>{} << QList<int>{} << QList<int>{1} << 2;
        QTest::newRow("all three") << QList<int>{1} << QList<int>{2, 2, 5} << QList<int>{3, 4} << 6;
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
        int jkid = 1;
        for (int id : records)
            db.exec(
                QStringLiteral("INSERT INTO JK VALUES (%1, %2, 5, '2011-03-01', '')").arg(jkid++).arg(id));
        QCOMPARE(unusedWorkerId(db), expected);
        QCOMPARE(addWorker(db, QStringLiteral("新人"), 0), expected);
    }

    void newWorkerNeverInheritsADeletedWorkersPay() {
        TempDb t;
        Database& db = t.db();
        const int jia = addWorker(db, QStringLiteral("甲"), 0);
        const int yi = addWorker(db, QStringLiteral("乙"), 0);
        db.exec(QStringLiteral("INSERT INTO salary VALUES (20110305, %1, '件', 2, 10, 20, '2011-03-05')")
                    .arg(yi));
        db.exec(QStringLiteral("INSERT INTO JK VALUES (1, %1, -50, '2011-03-08', '迟到')").arg(yi));
        deleteWorkers(db, {yi});

        const int bing = addWorker(db, QStringLiteral("丙"), 0);
        QVERIFY(bing != yi);
        QVERIFY(bing != jia);

        const settle::Settlement march =
            settle::loadSettlement(db, allWorkersNode(), QDate(2011, 3, 1), QDate(2011, 3, 31));
        QCOMPARE(march.rows.size(), 2);
        const settle::SettlementRow& row = march.rows[1];
        QCOMPARE(row.name, QStringLiteral("丙"));
        QVERIFY(!row.baseWage);
        QVERIFY(!row.penalties);
        QCOMPARE(row.netPay, 0.0);
        QCOMPARE(march.total, 0.0);
        // 乙's rows stay in the file under his id, for the history.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM salary WHERE id = %1").arg(yi)).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM JK WHERE id = %1").arg(yi)).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNewWorkerId)
#include "test_new_worker_id.moc"

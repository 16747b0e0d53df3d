/*
 * Tests bringing a staff table into the database and exporting the staff again. An import has two
 * steps: planImport() compares the table with the database and returns a plan with errors and
 * notes for each row, then importRoster() writes that plan or throws DbError. The tests read the
 * tables after each refusal to show that nothing was written. The last test feeds the export's
 * header back into planImport(), so the two sides must agree on captions.
 */
#include <QtTest>

#include "staff/roster_import.h"
#include "staff/table_file.h"
#include "store/database.h"
#include "support/temp_db.h"

namespace {

// Numbers the lines from 1 as a file would, because the plan reports problems by line number.
QVector<TableRow> table(const QList<QStringList>& rows) {
    QVector<TableRow> out;
    int line = 0;
    for (const QStringList& cells : rows) out.push_back({++line, cells});
    return out;
}

// Each row as "line|name|errors|notes".
QStringList checked(const ImportPlan& plan) {
    QStringList out;
    for (const ImportRow& r : plan.rows)
        out << QStringLiteral("%1|%2|%3|%4").arg(r.line).arg(r.name, r.errors.join(u';'), r.notes.join(u';'));
    return out;
}

// Joins the first three columns of each result row, so the SQL must select three. jobTypes() adds
// an empty one, which is why its rows end in "|".
QStringList rows(Database& db, const QString& sql) {
    QStringList out;
    Query q = db.query(sql);
    while (q.next()) out << q.text(0) + QLatin1Char('|') + q.text(1) + QLatin1Char('|') + q.text(2);
    return out;
}
QStringList workers(Database& db) {
    // Rowid order shows newly inserted rows after the older ones, whatever their ids are.
    return rows(db, QStringLiteral("SELECT id, name_worker, class_worker FROM worker ORDER BY rowid"));
}
QStringList jobTypes(Database& db) {
    return rows(db, QStringLiteral("SELECT class_id, class_name, '' FROM worker_class ORDER BY rowid"));
}

}  // namespace

class TestRosterImport : public QObject {
    Q_OBJECT
private slots:
    void marksEachProblem() {
        TempDb t;
        Database& db = t.db();
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工')"));
        db.exec(QStringLiteral("INSERT INTO worker VALUES (1, '王伟', 1)"));
        // A title above the header, captions spaced out and in another order, an extra column.
        const ImportPlan plan = planImport(
            db,
            table({{QStringLiteral("三车间名单")},
                   {QStringLiteral("工种"), QStringLiteral("姓  名"), QStringLiteral("备注"),
                    QStringLiteral("单价")},
                   {QStringLiteral("车工"), QStringLiteral(" 李娜 "), QString(), QStringLiteral("12.5")},
                   {QStringLiteral("裁剪"), QString(), QStringLiteral("名字忘了")},
                   {QStringLiteral("车工"), QStringLiteral("王伟")},
                   {QStringLiteral("包装"), QStringLiteral("李娜")},
                   {QString(), QString(), QString()},
                   {QStringLiteral("包装"), QStringLiteral("赵六"), QString(), QStringLiteral("0.35")},
                   {QStringLiteral("未分类"), QStringLiteral("钱七"), QString(), QStringLiteral("一块二")},
                   {QString(), QStringLiteral("孙八"), QString(), QStringLiteral("-3")}}));
        // This error is for a table that cannot be used at all. Problems of single rows are kept
        // with the rows, so it stays empty here.
        QCOMPARE(plan.error, QString());
        QVERIFY(plan.hasMethodColumns);
        QCOMPARE(checked(plan), (QStringList{
                                    QStringLiteral("3|李娜||"),
                                    QStringLiteral("4||姓名为空|将新建工种“裁剪”"),
                                    QStringLiteral("5|王伟|名单中已有此人|"),
                                    QStringLiteral("6|李娜|与第 3 行重名|将新建工种“包装”"),
                                    QStringLiteral("8|赵六||将新建工种“包装”"),
                                    QStringLiteral("9|钱七|单价“一块二”不是数字|"),
                                    QStringLiteral("10|孙八|单价“-3”不是数字|"),
                                }));
        // Each new type is listed once, in order of first appearance, even if the row naming it
        // has an error. An empty cell and 未分类 create no type.
        QCOMPARE(plan.newJobTypes, (QStringList{QStringLiteral("裁剪"), QStringLiteral("包装")}));
        QCOMPARE(plan.rows[0].classId, 1);
        QCOMPARE(plan.errorRows(), 5);
        QVERIFY(!plan.canImport());
        // Nothing is written, whatever the caller does.
        QVERIFY_THROWS_EXCEPTION(DbError, importRoster(db, plan));
        QCOMPARE(workers(db), QStringList{QStringLiteral("1|王伟|1")});
        QCOMPARE(jobTypes(db).size(), 1);
    }

    // Either a required caption is not found or there is no person below the header. All three
    // cases make the whole table unusable.
    void refusesATableWithoutItsColumns_data() {
        QTest::addColumn<QList<QStringList>>("cells");
        QTest::newRow("no 工种") << QList<QStringList>{{QStringLiteral("姓名")}, {QStringLiteral("张三")}};
        QTest::newRow("no header") << QList<QStringList>{{QStringLiteral("张三"), QStringLiteral("车工")}};
        QTest::newRow("header only") << QList<QStringList>{{QStringLiteral("姓名"), QStringLiteral("工种")}};
    }
    void refusesATableWithoutItsColumns() {
        QFETCH(QList<QStringList>, cells);
        TempDb t;
        const ImportPlan plan = planImport(t.db(), table(cells));
        QVERIFY(!plan.error.isEmpty());
        QVERIFY(!plan.canImport());
    }

    void importsWithTheRostersOwnIds() {
        TempDb t;
        Database& db = t.db();
        // Job type id 2 is a gap with nothing referring to it, so the first new type may take it.
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工'), (3, '包装')"));
        db.exec(QStringLiteral("INSERT INTO worker VALUES (1, '王伟', 1), (3, '李娜', 3)"));
        // Id 2 was a worker who left: his wage row keeps the id taken.
        db.exec(QStringLiteral("INSERT INTO salary VALUES (20240101, 2, '计件', 1, 1, 1, '2024-01-01')"));
        const ImportPlan plan = planImport(db, table({{QStringLiteral("姓名"), QStringLiteral("工种")},
                                                      {QStringLiteral("张三"), QStringLiteral("裁剪")},
                                                      {QStringLiteral("李四"), QStringLiteral("包装")},
                                                      {QStringLiteral("王五"), QString()},
                                                      {QStringLiteral("赵六"), QStringLiteral("质检")},
                                                      {QStringLiteral("钱七"), QStringLiteral("裁剪")}}));
        QVERIFY(plan.canImport());
        // The ids run on from 4. Id 2 is missing from worker, but giving it to someone new would
        // attach the old wage row to him.
        QCOMPARE(importRoster(db, plan), (QVector<int>{4, 5, 6, 7, 8}));
        // The first new type fills the gap at 2 and the second gets 4, the next id after 3.
        QCOMPARE(jobTypes(db), (QStringList{QStringLiteral("1|车工|"), QStringLiteral("3|包装|"),
                                            QStringLiteral("2|裁剪|"), QStringLiteral("4|质检|")}));
        // mid(2) skips the two workers who were there before. The first and last imported rows
        // name the same new type and share its id 2, and the row with an empty type gets 0.
        QCOMPARE(workers(db).mid(2), (QStringList{QStringLiteral("4|张三|2"), QStringLiteral("5|李四|3"),
                                                  QStringLiteral("6|王五|0"), QStringLiteral("7|赵六|4"),
                                                  QStringLiteral("8|钱七|2")}));
    }

    void refusesWhatChangedAfterTheCheck() {
        TempDb t;
        Database& db = t.db();
        const ImportPlan plan = planImport(db, table({{QStringLiteral("姓名"), QStringLiteral("工种")},
                                                      {QStringLiteral("张三"), QStringLiteral("裁剪")},
                                                      {QStringLiteral("李四"), QStringLiteral("车工")}}));
        QVERIFY(plan.canImport());
        // Another window adds 李四 while the table is shown.
        const auto other = t.connectAgain();
        other->exec(QStringLiteral("INSERT INTO worker VALUES (1, '李四', 0)"));
        try {
            importRoster(db, plan);
            QFAIL("the import went through");
        } catch (const DbError& e) {
            // The message has to name the person who is now a duplicate, so the user can find the
            // row.
            QVERIFY2(e.message().contains(QStringLiteral("李四")), qPrintable(e.message()));
        }
        QCOMPARE(workers(db), QStringList{QStringLiteral("1|李四|0")});
        // The plan also called for two new job types. They must not remain when the workers are
        // refused.
        QCOMPARE(jobTypes(db), QStringList());
    }

    void importsASpreadsheetAllOrNothing() {
        TempDb t;
        Database& db = t.db();
        // One price in row 138 is no number: the check shows that row, and nothing is written.
        const TableRead bad = readTableFile(QStringLiteral(ROSTER_TABLES "/roster_bad.xlsx"));
        QCOMPARE(bad.error, QString());
        const ImportPlan refused = planImport(db, bad.rows);
        QCOMPARE(refused.rows.size(), 200);
        QCOMPARE(refused.errorRows(), 1);
        QCOMPARE(refused.rows[136].line, 138);
        QCOMPARE(refused.rows[136].errors, QStringList{QStringLiteral("单价“一块二”不是数字")});
        // One bad row holds back the other 199 too.
        QVERIFY_THROWS_EXCEPTION(DbError, importRoster(db, refused));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 0);

        const ImportPlan plan =
            planImport(db, readTableFile(QStringLiteral(ROSTER_TABLES "/roster_200.xlsx")).rows);
        // The second file is imported into the same database, which works only because the refused
        // one left no workers behind to clash with.
        QVERIFY(plan.canImport());
        QCOMPARE(plan.newJobTypes, (QStringList{QStringLiteral("车工"), QStringLiteral("裁剪"),
                                                QStringLiteral("包装"), QStringLiteral("质检")}));
        QCOMPARE(importRoster(db, plan).size(), 200);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 200);
        QCOMPARE(workers(db).back(), QStringLiteral("200|罗军|0"));
        // The first new type in the plan got id 1 in the empty table, and a worker of that type
        // must point to it.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT class_worker FROM worker WHERE name_worker = '王伟'")).toInt(),
            1);
    }

    void exportsWhatTheDaySheetStartsFrom() {
        TempDb t;
        Database& db = t.db();
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工')"));
        // Three workers, of whom the third is entered in worker_left below and must not be
        // exported.
        db.exec(QStringLiteral("INSERT INTO worker VALUES (1, '王伟', 1), (2, '李娜', 0), (3, '走了', 1)"));
        db.exec(QStringLiteral("INSERT INTO worker_left VALUES (3, '2024-02-01')"));
        // Two wage rows for worker 1. The export must take the method and price of the later day,
        // 计件 at 0.35, not the 150 of the day before.
        db.exec(
            QStringLiteral("INSERT INTO salary VALUES (20240101, 1, '计天', 150, 1, 150, '2024-01-01'),"
                           " (20240102, 1, '计件', 0.35, 100, 35, '2024-01-02')"));
        const QVector<QVariantList> rows = rosterExportRows(db);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], (QVariantList{QStringLiteral("王伟"), QStringLiteral("车工"),
                                        QStringLiteral("计件"), 0.35}));
        QCOMPARE(rows[1][0].toString(), QStringLiteral("李娜"));
        // A worker without wage rows is still exported, with a null price rather than 0.
        QVERIFY(rows[1][3].isNull());
        // The captions are the ones the import finds.
        QVector<TableRow> again{{1, rosterExportHeader()},
                                {2, {QStringLiteral("张三"), QStringLiteral("车工")}}};
        // The data row has fewer cells than the exported header, and that alone must not make the
        // table unusable.
        QCOMPARE(planImport(db, again).error, QString());
    }
};

QTEST_GUILESS_MAIN(TestRosterImport)
#include "test_roster_import.moc"

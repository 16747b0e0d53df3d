#include <QtTest>

#include "daily/day_fixture.h"
#include "daily/day_sheet.h"
#include "support/temp_db.h"

Q_DECLARE_METATYPE(WageTexts)

namespace {

QDateTime at(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(10, 30));
}

char* describe(const WageTexts& t) {
    return QTest::toString(QStringList{t.unt, t.salaryUnt, t.workNum, t.salaryDay}.join(QLatin1Char('|')));
}

}  // namespace

namespace QTest {
template <>
char* toString(const WageTexts& t) {
    return describe(t);
}
}  // namespace QTest

class TestDaySheet : public QObject {
    Q_OBJECT

    struct Fixture {
        TempDb temp;
        DaySheet sheet{temp.db()};
        Fixture() { fillDayFixture(temp.db()); }
    };

private slots:

    void loadShowsTheDayWithTheLatestMethodAsDefault() {
        Fixture f;
        f.sheet.loadDay(at(2024, 3, 5));
        QCOMPARE(f.sheet.edDate(), QStringLiteral("2024-03-05"));
        QCOMPARE(f.sheet.DayOrd, 20240305);
        QCOMPARE(f.sheet.LoadedDate, at(2024, 3, 5));
        QCOMPARE(f.sheet.workerNum(), 5);
        QCOMPARE(f.sheet.workerIds(), (QVector<int>{1, 2, 3, 4, 5}));
        QCOMPARE(f.sheet.WorkerClass, (QStringList{"车工", "", "裁剪", "", "未分类"}));
        // Stored zeros show blank; a day without a row shows the method and price of the worker's latest
        // day, also when that day lies after the loaded one (赵敏, 2024-03-10).
        QCOMPARE(f.sheet.shown(0), (WageTexts{"按打", "2", "", ""}));
        QCOMPARE(f.sheet.dayTexts(0), (WageTexts{"按打", "2", "0", "0"}));
        QCOMPARE(f.sheet.shown(1), (WageTexts{"月固定工资", "", "", "4500"}));
        QCOMPARE(f.sheet.shown(2), (WageTexts{}));
        QCOMPARE(f.sheet.shown(3), (WageTexts{"计天", "120", "", ""}));
        QCOMPARE(f.sheet.dayTexts(3), (WageTexts{}));
        // The deleted worker's row of the day counts nowhere.
        QCOMPARE(f.sheet.dayTotalText(), QStringLiteral("当天合计：4500.00"));
        QVERIFY(!f.sheet.DayModified);

        // The day's own values win over the later default.
        f.sheet.loadDay(at(2024, 3, 1));
        QCOMPARE(f.sheet.shown(0), (WageTexts{"计件", "1.5", "10", "15"}));
        QCOMPARE(f.sheet.LastUnt[0], QStringLiteral("按打"));

        QCOMPARE(f.sheet.UntList.first(), kFixedMonthly);
        QCOMPARE(f.sheet.UntList.count(kFixedMonthly), 1);
        QStringList rest = f.sheet.UntList.mid(1);
        rest.sort();
        QCOMPARE(rest, (QStringList{"", "按打", "计件", "计天"}));
    }

    void treeNodesPickEntriesByKind() {
        Fixture f;
        f.sheet.loadDay(at(2024, 3, 5));
        QCOMPARE(f.sheet.entriesOf(allWorkersNode()), (QVector<int>{0, 1, 2, 3, 4}));
        QCOMPARE(f.sheet.entriesOf({WorkerNode::JobType, 1, {}}), (QVector<int>{0}));
        // No job type and a deleted job type; the job type that happens to be named 未分类 is its own node.
        QCOMPARE(f.sheet.entriesOf(unclassifiedNode()), (QVector<int>{1, 3}));
        QCOMPARE(f.sheet.entriesOf({WorkerNode::JobType, 3, {}}), (QVector<int>{4}));
    }

    // A lone point passes the key filter, but 单价×工作量 must stop on it rather than count it as 0.
    void multiplyRefusesALonePoint() {
        Fixture f;
        f.sheet.loadDay(at(2024, 3, 5));
        QVERIFY(f.sheet.commit(
            2, f.sheet.shown(2),
            WageTexts{QStringLiteral("计件"), QStringLiteral("2"), QStringLiteral("."), QString()}));
        QVERIFY_THROWS_EXCEPTION(DbError, f.sheet.multiply({2}));
        QCOMPARE(f.sheet.DaySalaryDay[2], QString());
    }

    void noWorkersGiveAnEmptySheet() {
        TempDb temp;
        DaySheet sheet(temp.db());
        sheet.loadDay(at(2024, 3, 5));
        QCOMPARE(sheet.workerNum(), 0);
        QCOMPARE(sheet.UntList, QStringList{kFixedMonthly});
        QCOMPARE(sheet.dayTotalText(), QStringLiteral("当天合计：0.00"));
    }

    void commitWritesOnlyAChange() {
        Fixture f;
        f.sheet.loadDay(at(2024, 3, 7));
        const WageTexts defaults = f.sheet.shown(0);
        QCOMPARE(defaults, (WageTexts{"按打", "2", "", ""}));

        QVERIFY(!f.sheet.commit(0, defaults, defaults));
        QCOMPARE(f.sheet.dayTexts(0), WageTexts{});
        QVERIFY(!f.sheet.DayModified);

        // Once a value changes, the defaults shown with it belong to the day.
        QVERIFY(f.sheet.commit(0, defaults, {"按打", "2", "3", ""}));
        QCOMPARE(f.sheet.dayTexts(0), (WageTexts{"按打", "2", "3", ""}));
        QVERIFY(f.sheet.DayModified);

        // A new method joins the list at its commit, once.
        QVERIFY(f.sheet.commit(2, {}, {"打包", "", "", ""}));
        QVERIFY(!f.sheet.commit(2, {"打包", "", "", ""}, {"打包", "", "", ""}));
        QCOMPARE(f.sheet.UntList.count(QStringLiteral("打包")), 1);
        QCOMPARE(f.sheet.UntList.last(), QStringLiteral("打包"));
    }

    void saveReplacesTheDay() {
        Fixture f;
        f.sheet.loadDay(at(2024, 3, 5));
        const QStringList before = savedDay(f.temp.db(), "2024-03-05");
        QVERIFY(!f.sheet.save());  // nothing changed: nothing written
        QCOMPARE(savedDay(f.temp.db(), "2024-03-05"), before);

        // Only a method (with a quote in it) for 张伟; 赵敏's untouched defaults stay unsaved.
        QVERIFY(f.sheet.commit(2, f.sheet.shown(2), {"it's", "", "", ""}));
        QVERIFY(f.sheet.save());
        QVERIFY(!f.sheet.DayModified);
        QCOMPARE(savedDay(f.temp.db(), "2024-03-05"),
                 (QStringList{"20240305|1|按打|2|0|0|text", "20240305|2|月固定工资|0|0|4500|text",
                              "20240305|3|it's|0|0|0|text"}));
        QCOMPARE(savedDay(f.temp.db(), "2024-03-10").size(), 1);

        f.sheet.loadDay(at(2024, 3, 5));
        QCOMPARE(f.sheet.shown(2), (WageTexts{"it's", "", "", ""}));

        // An emptied method is stored as empty text, never as null.
        QVERIFY(f.sheet.commit(2, f.sheet.shown(2), {"", "", "1", ""}));
        QVERIFY(f.sheet.save());
        QVERIFY(savedDay(f.temp.db(), "2024-03-05").contains("20240305|3||0|1|0|text"));
    }

    void saveLeavesExactlyOneRowPerEntry() {
        Fixture f;
        // Rows written by other means: a worker twice (once without a method), a wrong ord, and amounts
        // a little off their decimal text, which nobody edits here.
        f.temp.db().exec(
            QStringLiteral("INSERT INTO salary VALUES (20240307, 1, NULL, 2, 3, 6, '2024-03-07'),"
                           " (20240307, 1, '计件', 2, 3, 6, '2024-03-07'),"
                           " (20240399, 2, '计件', 1, 1, 1, '2024-03-07'),"
                           " (20240307, 4, '计件', ?, 2, 0.6000000000000001, '2024-03-07')"),
            {0.1 + 0.2});
        f.sheet.loadDay(at(2024, 3, 7));
        QCOMPARE(f.sheet.dayTexts(0), (WageTexts{"计件", "2", "3", "6"}));
        QCOMPARE(f.sheet.dayTexts(3), (WageTexts{"计件", "0.3", "2", "0.6"}));
        QVERIFY(f.sheet.commit(4, {}, {"", "", "", "5"}));
        QVERIFY(f.sheet.save());
        QCOMPARE(savedDay(f.temp.db(), "2024-03-07"),
                 (QStringList{"20240307|1|计件|2|3|6|text", "20240307|2|计件|1|1|1|text",
                              "20240307|4|计件|0.30000000000000004|2|0.6000000000000001|text",
                              "20240307|5||0|0|5|text"}));
    }

    void clearForgetsDefaultsAndEmptiesTheDay() {
        Fixture f;
        f.sheet.loadDay(at(2024, 3, 5));
        f.sheet.clear({0, 3});
        QVERIFY(f.sheet.DayModified);
        QCOMPARE(f.sheet.shown(0), WageTexts{});
        QCOMPARE(f.sheet.shown(3), WageTexts{});  // its default from 2024-03-10 is gone too
        QCOMPARE(f.sheet.shown(1), (WageTexts{"月固定工资", "", "", "4500"}));
        f.sheet.clear({0, 1, 2, 3, 4});
        QVERIFY(f.sheet.save());
        QVERIFY(savedDay(f.temp.db(), "2024-03-05").isEmpty());
        QCOMPARE(f.sheet.dayTotalText(), QStringLiteral("当天合计：0.00"));
    }

    void multiply_data() {
        QTest::addColumn<WageTexts>("day");
        QTest::addColumn<QString>("wage");
        QTest::newRow("2.5 x 4") << WageTexts{"计件", "2.5", "4", ""} << "10";
        QTest::newRow("1.5 x 1.5") << WageTexts{"计件", "1.5", "1.5", "9"} << "2.25";
        QTest::newRow("1.25 x 3") << WageTexts{"按打", "1.25", "3", ""} << "3.75";
        QTest::newRow("no rounding to cents") << WageTexts{"计件", "0.333", "3", ""} << "0.999";
        QTest::newRow("binary fractions") << WageTexts{"计件", "0.1", "3", ""} << "0.3";
        QTest::newRow("leading point") << WageTexts{"计件", ".5", "3", ""} << "1.5";
        QTest::newRow("fixed monthly wage") << WageTexts{"月固定工资", "2", "3", "4500"} << "4500";
        QTest::newRow("no method") << WageTexts{"", "2", "3", "7"} << "7";
        QTest::newRow("no price") << WageTexts{"计件", "", "3", "7"} << "7";
        QTest::newRow("no workload") << WageTexts{"计件", "2", "", "7"} << "7";
    }
    void multiply() {
        QFETCH(WageTexts, day);
        QFETCH(QString, wage);
        Fixture f;
        f.sheet.loadDay(at(2024, 3, 7));
        QVERIFY(f.sheet.commit(2, {}, day));
        f.sheet.DayModified = false;
        const QVector<int> written = f.sheet.multiply({2});
        QCOMPARE(f.sheet.DaySalaryDay[2], wage);
        QCOMPARE(written.contains(2), wage != day.salaryDay);
        QVERIFY(f.sheet.DayModified);  // set also when no entry qualified
    }

    void multiplyReadsTheDayNotTheDefaults() {
        Fixture f;
        f.sheet.loadDay(at(2024, 3, 7));
        f.sheet.DayWorkNum[0] = QStringLiteral("3");  // 按打 and 2 are only shown defaults
        QVERIFY(f.sheet.multiply({0}).isEmpty());
        QCOMPARE(f.sheet.DaySalaryDay[0], QString());

        // A price that is no number stops the command before any entry changes.
        QVERIFY(f.sheet.commit(1, {}, {"计件", "2", "5", ""}));
        QVERIFY(f.sheet.commit(2, {}, {"计件", "-2", "5", ""}));
        QVERIFY_THROWS_EXCEPTION(DbError, f.sheet.multiply({1, 2}));
        QCOMPARE(f.sheet.DaySalaryDay[1], QString());
    }

    void dayTotal_data() {
        QTest::addColumn<QStringList>("wages");
        QTest::addColumn<QString>("label");
        QTest::newRow("all empty") << QStringList{"", "", "", "", ""} << "当天合计：0.00";
        QTest::newRow("leading point") << QStringList{".5", "1", "", "", ""} << "当天合计：1.50";
        QTest::newRow("zero and blank") << QStringList{"0", "", "12.5", "", "80"} << "当天合计：92.50";
        QTest::newRow("rounded") << QStringList{"2.675", "", "", "", ""} << "当天合计：2.68";
        QTest::newRow("point at the end") << QStringList{"3.", "", "", "", ""} << "当天合计：3.00";
    }
    void dayTotal() {
        QFETCH(QStringList, wages);
        QFETCH(QString, label);
        Fixture f;
        f.sheet.loadDay(at(2024, 3, 7));
        f.sheet.DaySalaryDay = wages;
        QCOMPARE(f.sheet.dayTotalText(), label);
    }

    void dayTotalRefusesANegativeWage() {
        Fixture f;
        f.sheet.loadDay(at(2024, 3, 7));
        f.sheet.DaySalaryDay[4] = QStringLiteral("-30");
        QVERIFY_THROWS_EXCEPTION(DbError, f.sheet.dayTotal());
    }

    void failedSaveLeavesTheSavedDay() {
        Fixture f;
        f.sheet.loadDay(at(2024, 3, 5));
        const QStringList before = savedDay(f.temp.db(), "2024-03-05");
        TempDb::refuseInsert(f.temp.db(), QStringLiteral("salary"), QStringLiteral("NEW.id = 3"),
                             QStringLiteral("注入的错误"));
        // 李萍 and 王芳 are written before 张伟's row fails.
        QVERIFY(f.sheet.commit(2, {}, {"计件", "1", "2", "2"}));
        QVERIFY(f.sheet.commit(0, f.sheet.shown(0), {"按打", "2", "8", "16"}));
        try {
            f.sheet.save();
            QFAIL("the save went through");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("注入的错误")), qPrintable(e.message()));
        }
        QCOMPARE(savedDay(f.temp.db(), "2024-03-05"), before);
        QVERIFY(f.sheet.DayModified);

        TempDb::allowInserts(f.temp.db(), QStringLiteral("salary"));
        QVERIFY(f.sheet.save());
        QCOMPARE(savedDay(f.temp.db(), "2024-03-05").size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestDaySheet)
#include "test_day_sheet.moc"

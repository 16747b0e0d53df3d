#include <QtTest>

#include <QProcess>

#include <cstdio>

#include "daily/day_document.h"
#include "daily/day_draft.h"
#include "daily/day_fixture.h"
#include "daily/day_sheet.h"
#include "store/database.h"
#include "store/server_address.h"
#include "core/texts.h"
#include "support/temp_db.h"

Q_DECLARE_METATYPE(WageTexts)

namespace {

QDate at(int y, int m, int d) {
    return QDate(y, m, d);
}

WageTexts dayTexts(const DaySheet& sheet, int k) {
    const DayValues& d = sheet.day(k);
    auto text = [](const Amount& a) { return a ? texts::generalNumber(*a) : QString(); };
    return {d.unt, text(d.price), text(d.workload), text(d.wage)};
}

char* describe(const WageTexts& t) {
    return QTest::toString(QStringList{t.unt, t.salaryUnt, t.workNum, t.salaryDay}.join(QLatin1Char('|')));
}

// Another copy of the program in a process of its own: it loads 2024-03-05 from the data at location,
// says "loaded", waits for a line on its input, then enters 张伟 22 and 周强 100 and saves. It prints
// "saved" or the reason the save was refused.
int secondCopy(const QString& location) {
    const std::optional<ServerAddress> server = ServerAddress::fromUrl(location);
    const auto db = server ? std::make_unique<Database>(*server) : std::make_unique<Database>(location);
    db->open();
    DayDocument doc(*db);
    DaySheet& sheet = doc.sheet();
    doc.load(at(2024, 3, 5));
    std::puts("loaded");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) return 2;
    if (!sheet.commit(2, {"计件", "1", "22", ""}) || !sheet.commit(4, {"计天", "100", "1", ""})) return 3;
    try {
        doc.save();
        std::puts("saved");
    } catch (const DbError& e) {
        std::puts(e.message().toUtf8().constData());
    }
    std::fflush(stdout);
    return 0;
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
        DayDocument doc{temp.db()};
        DaySheet& sheet = doc.sheet();
        Fixture() { fillDayFixture(temp.db()); }
    };

private slots:

    void loadShowsTheDayWithTheLatestMethodAsDefault() {
        Fixture f;
        f.doc.load(at(2024, 3, 5));
        QCOMPARE(f.doc.edDate(), QStringLiteral("2024-03-05"));
        QCOMPARE(f.doc.day(), at(2024, 3, 5));
        QCOMPARE(f.sheet.workerIds(), (QVector<int>{1, 2, 3, 4, 5}));
        QCOMPARE(f.sheet.className(0), QStringLiteral("车工"));
        QCOMPARE(f.sheet.className(3), QString());  // a job type that no longer exists
        // Stored zeros show blank; a day without a row shows the method and price of the worker's latest
        // day, also when that day lies after the loaded one (赵敏, 2024-03-10).
        QCOMPARE(f.sheet.shown(0), (WageTexts{"按打", "2", "", ""}));
        QCOMPARE(dayTexts(f.sheet, 0), (WageTexts{"按打", "2", "0", "0"}));
        QCOMPARE(f.sheet.shown(1), (WageTexts{"月固定工资", "", "", "4500"}));
        QCOMPARE(f.sheet.shown(2), (WageTexts{}));
        QCOMPARE(f.sheet.shown(3), (WageTexts{"计天", "120", "", ""}));
        QCOMPARE(dayTexts(f.sheet, 3), (WageTexts{}));
        // The model shows the same texts, and the 工种 column.
        QCOMPARE(f.sheet.index(3, DaySheet::ColSalaryUnt).data().toString(), QStringLiteral("120"));
        QCOMPARE(f.sheet.index(0, DaySheet::ColClass).data().toString(), QStringLiteral("车工"));
        // The deleted worker's row of the day counts nowhere.
        QCOMPARE(f.sheet.dayTotalText(), QStringLiteral("当天合计：4500.00"));
        QVERIFY(!f.sheet.isModified());

        // The day's own values win over the later default.
        f.doc.load(at(2024, 3, 1));
        QCOMPARE(f.sheet.shown(0), (WageTexts{"计件", "1.5", "10", "15"}));

        QCOMPARE(f.sheet.methods().first(), kFixedMonthly);
        QCOMPARE(f.sheet.methods().count(kFixedMonthly), 1);
        QStringList rest = f.sheet.methods().mid(1);
        rest.sort();
        QCOMPARE(rest, (QStringList{"", "按打", "计件", "计天"}));
    }

    void defaultsComeFromEachWorkersOwnLatestDay() {
        Fixture f;
        // Eight later days of 李萍 alone: the others' latest days lie well before the last saved days.
        // Two rows of one worker on his latest day: the larger workload's method stands, whichever
        // was added last.
        for (int d = 1; d <= 8; ++d)
            f.temp.db().exec(QStringLiteral("INSERT INTO salary VALUES (?, 1, '计件', ?, 1, 1, ?)"),
                             {20240400 + d, d, QStringLiteral("2024-04-0%1").arg(d)});
        f.temp.db().exec(
            QStringLiteral("INSERT INTO salary VALUES (20240308, 5, '按打', 3, 5, 15, '2024-03-08'),"
                           " (20240308, 5, '计天', 9, 2, 18, '2024-03-08'),"
                           " (20240408, 3, '按打', 4, 6, 24, '2024-04-08'),"
                           " (20240408, 3, '计天', 100, 1, 100, '2024-04-08')"));
        f.doc.load(at(2024, 3, 20));
        QCOMPARE(f.sheet.shown(0), (WageTexts{"计件", "8", "", ""}));
        QCOMPARE(f.sheet.shown(1), (WageTexts{"月固定工资", "", "", ""}));
        QCOMPARE(f.sheet.shown(2), (WageTexts{"按打", "4", "", ""}));
        QCOMPARE(f.sheet.shown(3), (WageTexts{"计天", "120", "", ""}));
        QCOMPARE(f.sheet.shown(4), (WageTexts{"按打", "3", "", ""}));
    }

    // A load keeps its statements prepared on the connection; a connection closed and opened again
    // (a backup on the file, a reconnect to the server) or dropped by the server must not reuse them.
    void loadsAgainOnAConnectionOpenedAgain() {
        Fixture f;
        Database& db = f.temp.db();
        auto workloadOfLiPing = [&](const QString& workload) {
            db.exec(QStringLiteral("UPDATE salary SET worknum = ? WHERE id = 1 AND day = '2024-03-05'"),
                    {workload.toDouble()});
            f.doc.load(at(2024, 3, 5));
            return f.sheet.shown(0).workNum;
        };
        f.doc.load(at(2024, 3, 5));
        f.doc.load(at(2024, 3, 1));
        db.close();
        db.open();
        QCOMPARE(workloadOfLiPing(QStringLiteral("7")), QStringLiteral("7"));
        if (TempDb::onServer()) {
            const int pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
            TempDb::endConnection(pid);
            f.doc.load(at(2024, 3, 1));
            QCOMPARE(f.sheet.shown(0), (WageTexts{"计件", "1.5", "10", "15"}));
        }
        QCOMPARE(workloadOfLiPing(QStringLiteral("8")), QStringLiteral("8"));
    }

    void treeNodesPickEntriesByKind() {
        Fixture f;
        f.doc.load(at(2024, 3, 5));
        QCOMPARE(f.sheet.entriesOf(allWorkersNode()), (QVector<int>{0, 1, 2, 3, 4}));
        QCOMPARE(f.sheet.entriesOf({WorkerNode::JobType, 1, {}}), (QVector<int>{0}));
        // No job type and a deleted job type; the job type that happens to be named 未分类 is its own node.
        QCOMPARE(f.sheet.entriesOf(unclassifiedNode()), (QVector<int>{1, 3}));
        QCOMPARE(f.sheet.entriesOf({WorkerNode::JobType, 3, {}}), (QVector<int>{4}));
    }

    void amountsAreReadOnce_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("read");  // "error" when refused
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("leading point") << ".5"
                                       << "0.5";
        QTest::newRow("point at the end") << "3."
                                          << "3";
        QTest::newRow("zero") << "0"
                              << "0";
        QTest::newRow("lone point") << "."
                                    << "error";
        QTest::newRow("minus") << "-2"
                               << "error";
        QTest::newRow("letters") << "1a"
                                 << "error";
    }
    void amountsAreReadOnce() {
        QFETCH(QString, typed);
        QFETCH(QString, read);
        try {
            const Amount a = parseAmount(typed);
            QCOMPARE(a ? texts::generalNumber(*a) : QString(), read);
        } catch (const AmountError& e) {
            QCOMPARE(QStringLiteral("error"), read);
            QVERIFY(e.message().contains(typed));
        }
    }

    void noWorkersGiveAnEmptySheet() {
        TempDb temp;
        DayDocument doc(temp.db());
        const DaySheet& sheet = doc.sheet();
        doc.load(at(2024, 3, 5));
        QCOMPARE(sheet.workerNum(), 0);
        QCOMPARE(sheet.methods(), QStringList{kFixedMonthly});
        QCOMPARE(sheet.dayTotalText(), QStringLiteral("当天合计：0.00"));
        QCOMPARE(sheet.missingText(), QString());
    }

    void commitWritesOnlyAChange() {
        Fixture f;
        f.doc.load(at(2024, 3, 7));
        const WageTexts defaults = f.sheet.shown(0);
        QCOMPARE(defaults, (WageTexts{"按打", "2", "", ""}));

        QVERIFY(!f.sheet.commit(0, defaults));
        QCOMPARE(dayTexts(f.sheet, 0), WageTexts{});
        QVERIFY(!f.sheet.isModified());

        // Once a value changes, the defaults shown with it belong to the day.
        QVERIFY(f.sheet.commit(0, {"按打", "2", "3", ""}));
        QCOMPARE(dayTexts(f.sheet, 0), (WageTexts{"按打", "2", "3", "6"}));
        QVERIFY(f.sheet.isModified());

        // A new method joins the list at its commit, once; a text that is no number changes nothing.
        QVERIFY(f.sheet.commit(2, {"打包", "", "", ""}));
        QVERIFY(!f.sheet.commit(2, {"打包", "", "", ""}));
        QCOMPARE(f.sheet.methods().count(QStringLiteral("打包")), 1);
        QCOMPARE(f.sheet.methods().last(), QStringLiteral("打包"));
        QVERIFY_THROWS_EXCEPTION(AmountError, f.sheet.commit(2, {"打包", ".", "", ""}));
        QCOMPARE(f.sheet.shown(2), (WageTexts{"打包", "", "", ""}));
    }

    // The row as shown, then the texts committed over it, then the wage that results.
    void wageFollowsPriceAndWorkload_data() {
        QTest::addColumn<WageTexts>("before");
        QTest::addColumn<WageTexts>("typed");
        QTest::addColumn<QString>("wage");
        QTest::newRow("workload typed")
            << WageTexts{"计件", "2.5", "", ""} << WageTexts{"计件", "2.5", "4", ""} << "10";
        QTest::newRow("product rounded as 单价×工作量")
            << WageTexts{"计件", "0.1", "", ""} << WageTexts{"计件", "0.1", "3", ""} << "0.3";
        QTest::newRow("price changed")
            << WageTexts{"计天", "100", "1", "100"} << WageTexts{"计天", "120", "1", "100"} << "120";
        QTest::newRow("wage typed with the workload stays")
            << WageTexts{"计件", "2", "", ""} << WageTexts{"计件", "2", "5", "7"} << "7";
        QTest::newRow("a typed wage stays while price and workload do")
            << WageTexts{"计件", "2", "5", "10"} << WageTexts{"计件", "2", "5", "12"} << "12";
        QTest::newRow("method alone changes no wage")
            << WageTexts{"计件", "2", "5", "12"} << WageTexts{"按打", "2", "5", "12"} << "12";
        QTest::newRow("workload cleared")
            << WageTexts{"计件", "2", "5", "10"} << WageTexts{"计件", "2", "", "10"} << "";
        QTest::newRow("fixed monthly wage")
            << WageTexts{"月固定工资", "", "", "4500"} << WageTexts{"月固定工资", "", "", "4600"} << "4600";
        QTest::newRow("no method") << WageTexts{"", "", "", ""} << WageTexts{"", "2", "3", ""} << "";
    }
    void wageFollowsPriceAndWorkload() {
        QFETCH(WageTexts, before);
        QFETCH(WageTexts, typed);
        QFETCH(QString, wage);
        Fixture f;
        f.doc.load(at(2024, 3, 7));
        f.sheet.commit(2, before);
        f.sheet.commit(2, typed);
        QCOMPARE(f.sheet.shown(2).salaryDay, wage);
        QCOMPARE(f.sheet.dayTotal(), wage.toDouble());
    }

    void missingWorkloadsAreCountedAndMarked() {
        Fixture f;
        f.doc.load(at(2024, 3, 5));
        // 李萍 (按打) and 赵敏 (计天 by default) lack a workload; 王芳 is paid by the month, 张伟 and 周强
        // have no method at all.
        QCOMPARE(f.sheet.missingText(), QStringLiteral("未录入 2 人"));
        const QModelIndex cell = f.sheet.index(3, DaySheet::ColWorkNum);
        QVERIFY(cell.data(DaySheet::MissingRole).toBool());
        QVERIFY(cell.data(Qt::ToolTipRole).toString().contains(QStringLiteral("未录入工作量")));
        QVERIFY(!f.sheet.index(1, DaySheet::ColWorkNum).data(DaySheet::MissingRole).toBool());
        QVERIFY(!f.sheet.index(3, DaySheet::ColSalaryDay).data(DaySheet::MissingRole).toBool());
        f.sheet.commit(3, {"计天", "120", "1", ""});
        QCOMPARE(f.sheet.missingText(), QStringLiteral("未录入 1 人"));
        QVERIFY(!cell.data(DaySheet::MissingRole).toBool());
    }

    void saveWritesOnlyTheChangedWorkers() {
        Fixture f;
        f.doc.load(at(2024, 3, 5));
        const QStringList before = savedDay(f.temp.db(), "2024-03-05");
        QVERIFY(!f.doc.save());  // nothing changed: nothing written
        QCOMPARE(savedDay(f.temp.db(), "2024-03-05"), before);

        // Only a method (with a quote in it) for 张伟; 赵敏's untouched defaults stay unsaved, and the row
        // of worker 9, who is on no sheet, stays too.
        QVERIFY(f.sheet.commit(2, {"it's", "", "", ""}));
        QVERIFY(f.doc.save());
        QVERIFY(!f.sheet.isModified());
        QCOMPARE(savedDay(f.temp.db(), "2024-03-05"),
                 (QStringList{"20240305|1|按打|2|0|0|text", "20240305|2|月固定工资|0|0|4500|text",
                              "20240305|3|it's|0|0|0|text", "20240305|9||0|0|10|text"}));
        QCOMPARE(savedDay(f.temp.db(), "2024-03-10").size(), 1);

        // An emptied method is stored as empty text, never as null; a second save of the same sheet finds
        // its own rows unchanged by anyone else.
        QVERIFY(f.sheet.commit(2, {"", "", "1", ""}));
        QVERIFY(f.doc.save());
        QVERIFY(savedDay(f.temp.db(), "2024-03-05").contains("20240305|3||0|1|0|text"));
        // A number that needs all its digits is stored as it was typed, and so are a new row and a
        // changed method in the same save.
        QVERIFY(f.sheet.commit(2, {"计天", "100", "0.30000000000000004", ""}));
        QVERIFY(f.sheet.commit(3, {"计天", "120", "1", ""}));
        QVERIFY(f.sheet.commit(0, {"按打", "2", "1.0000000000000002", ""}));
        QVERIFY(f.doc.save());
        QCOMPARE(
            savedDay(f.temp.db(), "2024-03-05"),
            (QStringList{"20240305|1|按打|2|1.0000000000000002|2|text", "20240305|2|月固定工资|0|0|4500|text",
                         "20240305|3|计天|100|0.30000000000000004|30|text", "20240305|4|计天|120|1|120|text",
                         "20240305|9||0|0|10|text"}));

        // Emptied rows go; the deleted worker's row is not the sheet's to remove.
        f.sheet.clear({0, 1, 2, 3, 4});
        QVERIFY(f.doc.save());
        QCOMPARE(savedDay(f.temp.db(), "2024-03-05"), QStringList{"20240305|9||0|0|10|text"});
    }

    void saveLeavesUntouchedRowsAlone() {
        Fixture f;
        // Rows written by other means: a worker twice (once without a method), a wrong ord, and amounts
        // a little off their decimal text.
        f.temp.db().exec(
            QStringLiteral("INSERT INTO salary VALUES (20240307, 1, NULL, 2, 3, 6, '2024-03-07'),"
                           " (20240307, 1, '计件', 2, 3, 6, '2024-03-07'),"
                           " (20240399, 2, '计件', 1, 1, 1, '2024-03-07'),"
                           " (20240307, 4, '计件', ?, 2, 0.6000000000000001, '2024-03-07')"),
            {0.1 + 0.2});
        f.doc.load(at(2024, 3, 7));
        QCOMPARE(f.sheet.shown(3), (WageTexts{"计件", "0.3", "2", "0.6"}));
        QVERIFY(f.sheet.commit(4, {"", "", "", "5"}));
        QVERIFY(f.sheet.commit(0, {"计件", "2", "4", "6"}));
        QVERIFY(f.doc.save());
        // The changed worker keeps one row; the others are as they were.
        QCOMPARE(savedDay(f.temp.db(), "2024-03-07"),
                 (QStringList{"20240307|1|计件|2|4|8|text", "20240399|2|计件|1|1|1|text",
                              "20240307|4|计件|0.30000000000000004|2|0.6000000000000001|text",
                              "20240307|5||0|0|5|text"}));
    }

    // Two connections on one file, as two copies of the program: the second save must not undo the
    // first one's rows, and must say whose.
    void saveRefusesRowsAnotherWriterChanged() {
        Fixture f;
        const std::unique_ptr<Database> other = f.temp.connectAgain();
        DayDocument secondDoc(*other);
        DaySheet& second = secondDoc.sheet();
        f.doc.load(at(2024, 3, 5));
        secondDoc.load(at(2024, 3, 5));
        QVERIFY(f.sheet.commit(2, {"计件", "1", "11", ""}));
        QVERIFY(f.sheet.commit(0, {"按打", "2", "3", ""}));
        QVERIFY(f.doc.save());

        QVERIFY(second.commit(2, {"计件", "1", "22", ""}));
        QVERIFY(second.commit(4, {"计天", "100", "1", ""}));  // nobody else touched 周强
        try {
            secondDoc.save();
            QFAIL("the second save went through");
        } catch (const DbError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("以下员工的当天记录已被其他窗口修改：张伟，请重新载入当天后再录入"));
        }
        QVERIFY(second.isModified());
        const QStringList day = savedDay(f.temp.db(), "2024-03-05");
        QVERIFY(day.contains("20240305|3|计件|1|11|11|text"));
        QVERIFY(!day.join(';').contains("|5|"));  // nothing of that save was written

        // Another worker's change is no conflict: after a reload the second copy saves its own rows.
        secondDoc.load(at(2024, 3, 5));
        QVERIFY(second.commit(4, {"计天", "100", "1", ""}));
        QVERIFY(secondDoc.save());
        QVERIFY(savedDay(f.temp.db(), "2024-03-05").contains("20240305|5|计天|100|1|100|text"));
        QVERIFY(savedDay(f.temp.db(), "2024-03-05").contains("20240305|1|按打|2|3|6|text"));
    }

    // The same in two processes, as the program started twice on one file (or one server): the copy
    // that saves second refuses, and nothing of its save is written.
    void secondProcessRefusesRowsTheFirstChanged() {
        Fixture f;
        QProcess second;
        second.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--second-copy"), f.temp.location()});
        QVERIFY(second.waitForStarted());
        while (!second.readAllStandardOutput().contains("loaded")) QVERIFY(second.waitForReadyRead(30000));

        f.doc.load(at(2024, 3, 5));
        QVERIFY(f.sheet.commit(2, {"计件", "1", "11", ""}));
        QVERIFY(f.doc.save());
        second.write("go\n");
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(second.readAllStandardOutput()).trimmed(),
                 QStringLiteral("以下员工的当天记录已被其他窗口修改：张伟，请重新载入当天后再录入"));
        const QStringList day = savedDay(f.temp.db(), "2024-03-05");
        QVERIFY(day.contains("20240305|3|计件|1|11|11|text"));
        QVERIFY(!day.join(';').contains("|5|"));
    }

    void clearForgetsDefaultsAndEmptiesTheDay() {
        Fixture f;
        f.doc.load(at(2024, 3, 5));
        f.sheet.clear({0, 3});
        QVERIFY(f.sheet.isModified());
        QCOMPARE(f.sheet.shown(0), WageTexts{});
        QCOMPARE(f.sheet.shown(3), WageTexts{});  // its default from 2024-03-10 is gone too
        QCOMPARE(f.sheet.shown(1), (WageTexts{"月固定工资", "", "", "4500"}));
    }

    void multiply_data() {
        QTest::addColumn<WageTexts>("typed");
        QTest::addColumn<WageTexts>("later");  // a hand-typed wage over it
        QTest::addColumn<QString>("wage");
        QTest::newRow("2.5 x 4") << WageTexts{"计件", "2.5", "4", ""} << WageTexts{"计件", "2.5", "4", "9"}
                                 << "10";
        QTest::newRow("no rounding to cents")
            << WageTexts{"计件", "0.333", "3", ""} << WageTexts{"计件", "0.333", "3", "9"} << "0.999";
        QTest::newRow("fixed monthly wage")
            << WageTexts{"月固定工资", "", "", "4500"} << WageTexts{"月固定工资", "", "", "4500"} << "4500";
        QTest::newRow("no method") << WageTexts{"", "2", "3", "7"} << WageTexts{"", "2", "3", "7"} << "7";
        QTest::newRow("no workload") << WageTexts{"计件", "2", "", "7"} << WageTexts{"计件", "2", "", "7"}
                                     << "7";
    }
    void multiply() {
        QFETCH(WageTexts, typed);
        QFETCH(WageTexts, later);
        QFETCH(QString, wage);
        Fixture f;
        f.doc.load(at(2024, 3, 7));
        f.sheet.commit(2, typed);
        f.sheet.commit(2, later);
        const QVector<int> written = f.sheet.multiply({2});
        QCOMPARE(f.sheet.shown(2).salaryDay, wage);
        QCOMPARE(written.contains(2), wage != later.salaryDay);
        // 按打 and 2 are only shown defaults of 李萍: no product.
        QVERIFY(f.sheet.multiply({0}).isEmpty());
    }

    void copyDayFillsFromTheNearestSavedDay() {
        Fixture f;
        f.doc.load(at(2024, 3, 8));
        QCOMPARE(f.doc.previousSavedDay(), QDate(2024, 3, 5));
        QVERIFY(!f.sheet.anyValues({0, 1, 2, 3, 4}));
        QCOMPARE(f.doc.copyDay(QDate(2024, 3, 1), {0, 1, 2, 3, 4}), 1);
        QCOMPARE(dayTexts(f.sheet, 0), (WageTexts{"计件", "1.5", "10", "15"}));
        QCOMPARE(f.doc.copyDay(QDate(2024, 3, 5), {1, 2}), 1);  // 李萍 is not among these
        QCOMPARE(dayTexts(f.sheet, 1), (WageTexts{"月固定工资", "", "", ""}));
        QCOMPARE(dayTexts(f.sheet, 0), (WageTexts{"计件", "1.5", "10", "15"}));
        QVERIFY(f.sheet.anyValues({0}) && !f.sheet.anyValues({2}));
        QVERIFY(f.sheet.isModified());
        QCOMPARE(f.sheet.dayTotalText(), QStringLiteral("当天合计：15.00"));
        QCOMPARE(savedDay(f.temp.db(), "2024-03-08"), QStringList{});  // nothing saved by itself
        f.doc.load(at(2024, 3, 1));
        QVERIFY(!f.doc.previousSavedDay().isValid());
    }

    void setColumnStepsOverRowsThatDoNotTakeIt() {
        Fixture f;
        f.doc.load(at(2024, 3, 5));
        f.sheet.setColumn(DaySheet::ColWorkNum, {0, 1, 3}, {Amount(4), Amount(5), Amount(2)});
        QCOMPARE(dayTexts(f.sheet, 0), (WageTexts{"按打", "2", "4", "8"}));
        QCOMPARE(f.sheet.shown(1), (WageTexts{"月固定工资", "", "", "4500"}));
        QCOMPARE(dayTexts(f.sheet, 3), (WageTexts{"计天", "120", "2", "240"}));
        f.sheet.setColumn(DaySheet::ColSalaryDay, {1}, {Amount(4600)});
        QCOMPARE(f.sheet.shown(1).salaryDay, QStringLiteral("4600"));
    }

    void draftKeepsTheChangedRows() {
        Fixture f;
        f.doc.load(at(2024, 3, 5));
        f.sheet.commit(2, {"计件", "1.5", "3", ""});
        const DayDraft draft(f.temp.db());
        // Beside the file, or for a server in the user's data folder: never where the program was started.
        QVERIFY2(QFileInfo(draft.path()).isAbsolute(), qPrintable(draft.path()));
        QVERIFY(!draft.read());
        draft.write({QDate(2024, 3, 5), f.doc.typedLines()});
        const auto back = draft.read();
        QVERIFY(back);
        QCOMPARE(back->day, QDate(2024, 3, 5));
        QCOMPARE(back->lines.size(), 1);

        DayDocument otherDoc(f.temp.db());
        DaySheet& other = otherDoc.sheet();
        otherDoc.load(at(2024, 3, 5));
        otherDoc.restoreLines(back->lines);
        QCOMPARE(dayTexts(other, 2), (WageTexts{"计件", "1.5", "3", "4.5"}));
        QVERIFY(other.isModified());
        QVERIFY(otherDoc.save());
        QVERIFY(savedDay(f.temp.db(), "2024-03-05").contains("20240305|3|计件|1.5|3|4.5|text"));
        draft.remove();
        QVERIFY(!QFile::exists(draft.path()));
    }

    // A draft taken back after another clerk saved the same worker is checked against the rows it was
    // typed against, not against the day as it is when taken back: the save refuses, naming him.
    void draftIsCheckedAgainstTheRowsItWasTypedAgainst() {
        Fixture f;
        f.doc.load(at(2024, 3, 5));
        QVERIFY(f.sheet.commit(2, {"计件", "1", "111", ""}));
        const DayDraft draft(f.temp.db());
        draft.write({at(2024, 3, 5), f.doc.typedLines()});

        DayDocument other(f.temp.db());
        other.load(at(2024, 3, 5));
        QVERIFY(other.sheet().commit(2, {"计件", "1", "222", ""}));
        QVERIFY(other.save());

        DayDocument next(f.temp.db());
        next.load(at(2024, 3, 5));
        const auto back = draft.read();
        QVERIFY(back);
        next.restoreLines(back->lines);
        QCOMPARE(next.sheet().shown(2).workNum, QStringLiteral("111"));
        QVERIFY_THROWS_EXCEPTION(DbError, next.save());
        QVERIFY(savedDay(f.temp.db(), "2024-03-05").contains("20240305|3|计件|1|222|222|text"));
        draft.remove();
    }

    // Another clerk deleted a worker after the day was loaded: the save writes nothing and names him,
    // so no row is stored for nobody.
    void saveRefusesAWorkerDeletedMeanwhile() {
        Fixture f;
        f.doc.load(at(2024, 3, 5));
        QVERIFY(f.sheet.commit(2, {"计件", "1", "5", ""}));
        QVERIFY(f.sheet.commit(4, {"计件", "1", "6", ""}));
        const QStringList before = savedDay(f.temp.db(), "2024-03-05");
        f.temp.db().exec(QStringLiteral("DELETE FROM worker WHERE id = 3"));
        try {
            f.doc.save();
            QFAIL("the save went through");
        } catch (const DbError& e) {
            QCOMPARE(
                e.message(),
                QStringLiteral("以下员工已被其他窗口删除：张伟，没有保存任何记录，请重新载入当天后再录入"));
        }
        QCOMPARE(savedDay(f.temp.db(), "2024-03-05"), before);
        QVERIFY(f.doc.isModified());
    }

    // 李萍 usually works 21 by the piece (five days in February); 王芳's monthly wage of March is saved on
    // the 5th.
    void unusualLinesAreNamed_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("entry");
        QTest::addColumn<WageTexts>("typed");
        QTest::addColumn<QStringList>("unusual");
        const QDate later(2024, 3, 20);
        QTest::newRow("a hundred times the workload") << later << 0 << WageTexts{"计件", "1.5", "2100", ""}
                                                      << QStringList{"李萍 工作量 2100（平时约 21）"};
        QTest::newRow("a usual workload")
            << later << 0 << WageTexts{"计件", "1.5", "25", ""} << QStringList{};
        QTest::newRow("under a fifth")
            << later << 0 << WageTexts{"计件", "1.5", "4", ""} << QStringList{"李萍 工作量 4（平时约 21）"};
        QTest::newRow("a wage typed far off") << later << 0 << WageTexts{"计件", "1.5", "21", "3150"}
                                              << QStringList{"李萍 今日工资 3150（平时约 31.5）"};
        QTest::newRow("another method has no habit yet")
            << later << 0 << WageTexts{"计时", "1.5", "2100", ""} << QStringList{};
        QTest::newRow("a second monthly wage in March")
            << later << 1 << WageTexts{"月固定工资", "", "", "4500"}
            << QStringList{"王芳 月固定工资 4500（本月2024/3/5已录入月固定工资）"};
        QTest::newRow("the monthly wage of April")
            << QDate(2024, 4, 1) << 1 << WageTexts{"月固定工资", "", "", "4500"} << QStringList{};
    }
    void unusualLinesAreNamed() {
        QFETCH(QDate, day);
        QFETCH(int, entry);
        QFETCH(WageTexts, typed);
        QFETCH(QStringList, unusual);
        Fixture f;
        for (int d = 1; d <= 5; ++d)
            f.temp.db().exec(QStringLiteral("INSERT INTO salary VALUES (?, 1, '计件', 1.5, ?, ?, ?)"),
                             {20240200 + d, 21, 31.5, QStringLiteral("2024-02-0%1").arg(d)});
        f.doc.load(day);
        QVERIFY(f.sheet.commit(entry, typed));
        QCOMPARE(f.doc.unusualLines(), unusual);
    }

    // A draft typed on one server database is never offered for another one.
    void eachServerDatabaseHasItsOwnDraft() {
        const ServerAddress a{QStringLiteral("db.example"), 5432, QStringLiteral("line1"),
                              QStringLiteral("li")};
        ServerAddress b = a;
        b.database = QStringLiteral("line2");
        const QString pathA = DayDraft(Database(a)).path();
        QVERIFY(QFileInfo(pathA).isAbsolute());
        QCOMPARE(DayDraft(Database(a)).path(), pathA);
        QVERIFY(DayDraft(Database(b)).path() != pathA);
    }

    void dayTotal() {
        Fixture f;
        f.doc.load(at(2024, 3, 7));
        f.sheet.setColumn(DaySheet::ColSalaryDay, {0, 2, 4}, {Amount(0.5), Amount(2.675), Amount(12.5)});
        QCOMPARE(f.sheet.dayTotalText(), QStringLiteral("当天合计：15.68"));
    }

    void failedSaveLeavesTheSavedDay() {
        Fixture f;
        f.doc.load(at(2024, 3, 5));
        const QStringList before = savedDay(f.temp.db(), "2024-03-05");
        TempDb::refuseInsert(f.temp.db(), QStringLiteral("salary"), QStringLiteral("NEW.id = 3"),
                             QStringLiteral("注入的错误"));
        // 李萍 is written before 张伟's row fails.
        QVERIFY(f.sheet.commit(0, {"按打", "2", "8", "16"}));
        QVERIFY(f.sheet.commit(2, {"计件", "1", "2", "2"}));
        try {
            f.doc.save();
            QFAIL("the save went through");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("注入的错误")), qPrintable(e.message()));
        }
        QCOMPARE(savedDay(f.temp.db(), "2024-03-05"), before);
        QVERIFY(f.sheet.isModified());

        TempDb::allowInserts(f.temp.db(), QStringLiteral("salary"));
        QVERIFY(f.doc.save());
        QCOMPARE(savedDay(f.temp.db(), "2024-03-05").size(), 4);
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--second-copy") {
        QCoreApplication app(argc, argv);
        return secondCopy(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestDaySheet test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_day_sheet.moc"

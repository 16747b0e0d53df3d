// The settlement sums and the personal detail, without a window.
#include <QtTest>

#include <QRandomGenerator>

#include "settle/settlement.h"
#include "store/database.h"
#include "core/texts.h"
#include "support/temp_db.h"

using settle::DetailRow;
using settle::Settlement;

namespace {

// Both days belong to the period, and the fixtures put rows on each of them and on the days just
// outside.
const QDate kFirst(2024, 3, 1), kLast(2024, 3, 31);

// A classId without a row in worker_class, such as 0, makes the worker unclassified.
void addWorker(Database& db, int id, const QString& name, int classId) {
    db.exec(QStringLiteral("INSERT INTO worker VALUES (?, ?, ?)"), {id, name, classId});
}

// The day is given as text and stored both in that form and as the number from texts::ord, so the
// two always name the same date. The amounts are variants because such columns may also hold NULL.
void addDay(Database& db, int id, const QString& day, const QVariant& worknum, const QVariant& wage,
            const QString& unt = QStringLiteral("计件")) {
    const QDate d = texts::fromEdDate(day);
    db.exec(QStringLiteral("INSERT INTO salary VALUES (?, ?, ?, 1.5, ?, ?, ?)"),
            {texts::ord(d), id, unt, worknum, wage, day});
}

// An amount above 0 is a reward and one below 0 a penalty; an empty QVariant stores NULL, an
// amount that was cleared. The key is looked up just before the insert, so records added one after
// another get different ones.
void addRecord(Database& db, int id, const QString& day, const QVariant& money, const QString& expn = {}) {
    db.exec(QStringLiteral("INSERT INTO JK VALUES (?, ?, ?, ?, ?)"),
            {db.firstGapId(QStringLiteral("JK"), QStringLiteral("jkid")), id, money, day, expn});
}

// The key is one above the highest in use; coalesce turns the NULL of an empty table into 0, so
// the first advance gets 1.
void addAdvance(Database& db, int id, const QString& day, const QVariant& money, const QString& expn = {}) {
    db.exec(QStringLiteral("INSERT INTO advance VALUES (?, ?, ?, ?, ?)"),
            {db.scalar(QStringLiteral("SELECT coalesce(max(adid), 0) + 1 FROM advance")), id, money, day, expn});
}

// Workers added out of id order, so a list in id order would show up; every edge of the sums has one
// worker of its own.
void edgeRows(Database& db) {
    // Two job types bear the captions of the tree's built-in nodes. Choosing workers by caption
    // instead of by kind and id would mix them up.
    db.exec(QStringLiteral("INSERT INTO worker_class VALUES (2, '车工'), (1, '未分类'), (3, '全部工种')"));
    addWorker(db, 5, QStringLiteral("张三"), 2);  // the worked example: rows on both ends of the period
    addDay(db, 5, QStringLiteral("2024-03-01"), 10, 30);
    addDay(db, 5, QStringLiteral("2024-03-31"), 0, 50, QStringLiteral("月固定工资"));
    // The day before the period, with a wage far larger than the others, so a wrong lower bound
    // shows at once. The record of April 1 below does the same for the upper one.
    addDay(db, 5, QStringLiteral("2024-02-29"), 99, 1000);
    addRecord(db, 5, QStringLiteral("2024-03-01"), 10);
    addRecord(db, 5, QStringLiteral("2024-03-31"), 2.5);
    addRecord(db, 5, QStringLiteral("2024-03-15"), -3);
    addRecord(db, 5, QStringLiteral("2024-04-01"), 99);
    addWorker(db, 1, QStringLiteral("李四"), 0);  // nothing at all
    addWorker(db, 2, QStringLiteral("王五"), 1);  // wages that sum to 0
    addDay(db, 2, QStringLiteral("2024-03-04"), 0, 0, QStringLiteral("月固定工资"));
    addDay(db, 2, QStringLiteral("2024-03-05"), 0, 0);
    addRecord(db, 2, QStringLiteral("2024-03-05"), 0);  // neither a reward nor a penalty
    addWorker(db, 3, QStringLiteral("赵六"), 0);  // rewards only, with a reward of 0 and an emptied amount
    addRecord(db, 3, QStringLiteral("2024-03-10"), 5);
    addRecord(db, 3, QStringLiteral("2024-03-11"), 0);
    addRecord(db, 3, QStringLiteral("2024-03-12"), QVariant());
    addWorker(db, 4, QStringLiteral("张小三"), 3);  // penalties only
    addRecord(db, 4, QStringLiteral("2024-03-10"), -7.5);
    addRecord(db, 4, QStringLiteral("2024-03-20"), -2.5);
    addWorker(db, 6, QStringLiteral("孙七"), 2);  // a net pay of exactly 0, a workload of 0.5
    addDay(db, 6, QStringLiteral("2024-03-02"), 0.5, 10);
    addRecord(db, 6, QStringLiteral("2024-03-02"), -10);
    addWorker(db, 7, QStringLiteral("O'Brien"), 2);  // a negative workload; sums that are not exact in binary
    addDay(db, 7, QStringLiteral("2024-03-02"), -1, 0.1);
    // In binary 0.1 + 0.2 is slightly more than 0.3, yet the cell has to read 0.3.
    addDay(db, 7, QStringLiteral("2024-03-03"), 0, 0.2);
}

void edgeFixture(Database& db) {
    db.transaction([&db] { edgeRows(db); });
}

// Thirty more workers with random days and records around the period, some ids reused by deleted
// workers' rows.
void randomFixture(Database& db) {
    // The fixed seed gives the same data on each run, so a failure can be repeated. Adding or
    // removing a draw changes the rows that follow it.
    QRandomGenerator rng(20240301);
    db.exec(QStringLiteral("INSERT INTO worker_class VALUES (7, '包装')"));
    for (int id = 100; id < 130; ++id) {
        // Spreads the workers over the three kinds of node: 100 goes to job type 7, 101 to job
        // type 2, and 102 to none.
        addWorker(db, id, QStringLiteral("工%1").arg(id), id % 3 == 0 ? 0 : id % 3 == 1 ? 7 : 2);
        // Begins before March and ends after it, so the periods of the comparison cut through each
        // worker's rows. About a third of the days are left out.
        for (QDate d(2024, 2, 20); d <= QDate(2024, 4, 10); d = d.addDays(1)) {
            if (rng.bounded(3) == 0) continue;
            // About a quarter of the days have no workload but still a wage; the others have one
            // decimal.
            const double work = rng.bounded(4) == 0 ? 0 : rng.bounded(1000) / 10.0;
            addDay(db, id, texts::edDate(d), work, rng.bounded(100000) / 100.0);
        }
        for (int k = 0; k < 6; ++k) {
            // From February 25 up to 39 days on, which is April 4, so records fall on both sides
            // of March's ends.
            const QDate d = QDate(2024, 2, 25).addDays(rng.bounded(40));
            // The last of the six records has no amount. The others run from -100 to 100 in
            // tenths, and 0 is possible.
            const QVariant money = k == 5 ? QVariant() : QVariant((rng.bounded(2001) - 1000) / 10.0);
            addRecord(db, id, texts::edDate(d), money);
        }
        // Every fourth worker gets an advance; for the others the sum of advances stays NULL and
        // the cell empty.
        if (id % 4 == 0)
            addAdvance(db, id, texts::edDate(QDate(2024, 2, 25).addDays(rng.bounded(40))),
                       rng.bounded(200000) / 100.0);
    }
    addDay(db, 999, QStringLiteral("2024-03-05"), 1, 1);  // a deleted worker's row, in no list
}

// The sums as four statements per worker, each read on its own, with the cell rules applied to them one
// by one. The grouped statements must give the very same cells.
// Also gives the net pays added up, as the list's total.
QString referenceSettlement(Database& db, const WorkerNode& node, const QDate& first, const QDate& last,
                            double& total) {
    const QString from = texts::edDate(first), to = texts::edDate(last);
    QString sql = QStringLiteral(
        "SELECT w.id, w.name_worker FROM worker w LEFT JOIN worker_class c"
        " ON w.class_worker = c.class_id");
    QVariantList binds;
    // Unclassified means that the join found no job type, so an id pointing to a job type that
    // doesn't exist counts as well as 0.
    if (node.kind == WorkerNode::Unclassified) {
        sql += QStringLiteral(" WHERE c.class_id IS NULL");
    } else if (node.kind == WorkerNode::JobType) {
        sql += QStringLiteral(" WHERE c.class_id = ?");
        binds << node.classId;
    }
    // The rows come in the order in which they were inserted, which is how the settlement lists
    // them: the fixture's worker 5 precedes worker 1.
    sql += QStringLiteral(" ORDER BY w.rowid");
    QStringList lines;
    total = 0;
    QVector<std::pair<int, QString>> workers;
    {
        // The workers are read to the end and the query is closed before the sums below run their
        // own statements on the same database.
        Query q = db.query(sql, binds);
        while (q.next()) workers.push_back({q.integer(0), q.text(1)});
    }
    for (const auto& [id, name] : workers) {
        // Only fixed table and column names are put into the statement; the id and the dates are
        // bound. Both ends of the period are included. SQL's sum gives NULL when no row or no
        // amount is there, which keeps "nothing" apart from a sum of 0.
        auto sum = [&](const QString& what, const QString& table, const QString& date, const QString& extra) {
            return db.scalar(QStringLiteral("SELECT sum(%1) FROM %2 WHERE id = ? AND %3 >= ? AND %3 <= ?%4")
                                 .arg(what, table, date, extra),
                             {id, from, to});
        };
        const QVariant work =
            sum(QStringLiteral("worknum"), QStringLiteral("salary"), QStringLiteral("day"), {});
        const QVariant wage =
            sum(QStringLiteral("salary_day"), QStringLiteral("salary"), QStringLiteral("day"), {});
        // The strict comparison leaves out amounts of 0 and NULL, so a worker who has only those
        // gets an empty cell and not a 0.
        const QVariant plus = sum(QStringLiteral("money"), QStringLiteral("JK"), QStringLiteral("jkdate"),
                                  QStringLiteral(" AND money > 0"));
        const QVariant minus = sum(QStringLiteral("money"), QStringLiteral("JK"), QStringLiteral("jkdate"),
                                   QStringLiteral(" AND money < 0"));
        const QVariant advanced =
            sum(QStringLiteral("money"), QStringLiteral("advance"), QStringLiteral("addate"), {});
        QStringList cells;
        cells << name;
        // The workload has a rule of its own: it is shown only above 0, so 0 and -1 both leave the
        // cell empty. The amounts in the loop below are shown whenever they aren't NULL, even as
        // 0.
        cells << (!work.isNull() && work.toDouble() > 0 ? texts::generalNumber(work.toDouble()) : QString());
        for (const QVariant& v : {wage, plus, minus, advanced})
            cells << (v.isNull() ? QString() : texts::generalNumber(v.toDouble()));
        double net = 0;
        // Cells 2 to 4 are wages, rewards and penalties. Penalties are negative and therefore
        // added, while the advance in cell 5 is positive and subtracted. The net pay is made from
        // the texts, so it agrees with what the row shows.
        for (int c = 2; c <= 4; ++c)
            if (!cells[c].isEmpty()) net += cells[c].toDouble();
        if (!cells[5].isEmpty()) net -= cells[5].toDouble();
        // Rounding to nine decimals removes the remainders of binary arithmetic. Without it a net
        // pay of 0 could come out as a tiny number and fill a cell that should be empty.
        net = texts::generalNumber(std::round(net * 1e9) / 1e9).toDouble();
        cells << (net != 0 ? texts::generalNumber(net) : QString());
        total += net;
        lines << QString::number(id) + QLatin1Char('|') + cells.join(QLatin1Char('|'));
    }
    // An otherwise empty Settlement lends its formatting, so the last line compares the total
    // itself and not a second way of writing it.
    Settlement totalOnly;
    totalOnly.total = total;
    lines << totalOnly.totalText();
    return lines.join(QLatin1Char('\n'));
}

// Turns the whole result into one text, a line per worker and the total at the end, so that order,
// ids and cells are compared together.
QString describe(const Settlement& s) {
    QStringList lines;
    for (const auto& r : s.rows)
        lines << QString::number(r.workerId) + QLatin1Char('|') + r.cells().join(QLatin1Char('|'));
    lines << s.totalText();
    return lines.join(QLatin1Char('\n'));
}

QStringList describe(const QVector<DetailRow>& rows) {
    QStringList lines;
    for (const DetailRow& r : rows) lines << r.dateText() + QLatin1Char('|') + r.cells().join(QLatin1Char('|'));
    return lines;
}

}  // namespace

class TestSettlement : public QObject {
    Q_OBJECT
private slots:

    void cellsOfEveryEdge() {
        TempDb t;
        edgeFixture(t.db());
        const Settlement s = settle::loadSettlement(t.db(), allWorkersNode(), kFirst, kLast);
        // Worker 7's workload of -1 is hidden though his wages count, and worker 6's net pay of 10
        // - 10 leaves its cell empty. The total is 89.5 + 5 - 10 + 0.3 = 84.8.
        const QStringList expected = {
            QStringLiteral("5|张三|10|80|12.5|-3||89.5"),
            QStringLiteral("1|李四||||||"),
            QStringLiteral("2|王五||0||||"),
            QStringLiteral("3|赵六|||5|||5"),
            QStringLiteral("4|张小三||||-10||-10"),
            QStringLiteral("6|孙七|0.5|10||-10||"),
            QStringLiteral("7|O'Brien||0.3||||0.3"),
            QStringLiteral("实发合计:84.80"),
        };
        QCOMPARE(describe(s), expected.join(QLatin1Char('\n')));
        QCOMPARE(s.workerIds(), QVector<int>({5, 1, 2, 3, 4, 6, 7}));
    }

    void formerWorkersAreMarked() {
        TempDb t;
        Database& db = t.db();
        addWorker(db, 1, QStringLiteral("张三"), 0);
        addWorker(db, 2, QStringLiteral("李四"), 0);
        addWorker(db, 3, QStringLiteral("王五"), 0);
        addDay(db, 1, QStringLiteral("2024-03-05"), 2, 6);
        addDay(db, 2, QStringLiteral("2024-03-05"), 1, 3);
        addRecord(db, 3, QStringLiteral("2024-04-02"), 5);
        // The leaving day doesn't decide who is listed: 王五 leaves only on April 5, after March has
        // ended, yet he is missing from March because he has no rows in it.
        db.exec(QStringLiteral(
            "INSERT INTO worker_left (id, left_day) VALUES (2, '2024-03-20'), (3, '2024-04-05')"));
        // One who left is listed for a period in which he has rows, and marked; one without rows in it
        // is not listed at all.
        QCOMPARE(describe(settle::loadSettlement(db, allWorkersNode(), kFirst, kLast)),
                 QStringLiteral("1|张三|2|6||||6\n2|李四（离职）|1|3||||3\n实发合计:9.00"));
        // In April 张三, who hasn't left, is listed without a single row, while 李四 has left and has
        // none, so he is gone.
        QCOMPARE(
            describe(settle::loadSettlement(db, allWorkersNode(), kFirst.addMonths(1), kLast.addMonths(1))),
            QStringLiteral("1|张三||||||\n3|王五（离职）|||5|||5\n实发合计:5.00"));
    }

    // A monthly wage typed twice in a month is named by its month, for a period of a month as for a
    // year (the two read their rows along different indexes); a wage of 0 and one wage a month are not.
    void repeatedMonthlyWageIsNamed_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("a month") << kFirst << kLast;
        QTest::newRow("a year") << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    }
    void repeatedMonthlyWageIsNamed() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        TempDb t;
        Database& db = t.db();
        const QString monthly = QStringLiteral("月固定工资");
        addWorker(db, 1, QStringLiteral("张三"), 0);
        addWorker(db, 2, QStringLiteral("李四"), 0);
        addDay(db, 1, QStringLiteral("2024-03-01"), 0, 3000, monthly);
        addDay(db, 1, QStringLiteral("2024-03-31"), 0, 3000, monthly);
        // February has one monthly wage. The longer period includes it, but it must not be counted
        // together with those of March.
        addDay(db, 1, QStringLiteral("2024-02-29"), 0, 3000, monthly);
        addDay(db, 2, QStringLiteral("2024-03-15"), 0, 3000, monthly);
        // The wage of 0 doesn't count, which leaves worker 2 with one in March and one in April,
        // so no month of his is named.
        addDay(db, 2, QStringLiteral("2024-03-16"), 0, 0, monthly);
        addDay(db, 2, QStringLiteral("2024-04-15"), 0, 3000, monthly);
        const Settlement s = settle::loadSettlement(db, allWorkersNode(), first, last);
        QCOMPARE(s.rows.size(), 2);
        // A month is named once, however many of its wages repeat, and without a leading zero.
        QCOMPARE(s.rows[0].monthlyWageRepeated, QStringList{QStringLiteral("2024/3")});
        QCOMPARE(s.rows[1].monthlyWageRepeated, QStringList());
    }

    void nodeChoosesWorkers_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("classId");
        QTest::addColumn<QVector<int>>("ids");
        QTest::newRow("all") << int(WorkerNode::All) << 0 << QVector<int>{5, 1, 2, 3, 4, 6, 7};
        QTest::newRow("unclassified") << int(WorkerNode::Unclassified) << 0 << QVector<int>{1, 3};
        // The job types the user named 未分类 and 全部工种 are job types like any other.
        QTest::newRow("job type named 未分类") << int(WorkerNode::JobType) << 1 << QVector<int>{2};
        QTest::newRow("job type named 全部工种") << int(WorkerNode::JobType) << 3 << QVector<int>{4};
        QTest::newRow("job type") << int(WorkerNode::JobType) << 2 << QVector<int>{5, 6, 7};
        // An id without a job type gives an empty list, not an error.
        QTest::newRow("no such job type") << int(WorkerNode::JobType) << 8 << QVector<int>{};
    }
    void progressStepsPerWorker() {
        TempDb t;
        edgeFixture(t.db());
        int steps = 0;
        const Settlement s = settle::loadSettlement(t.db(), allWorkersNode(), kFirst, kLast, [&] { ++steps; });
        QCOMPARE(s.rows.size(), 7);
        // One step for the load as a whole and one for each of the seven workers. A progress bar's
        // range has to allow for the extra one.
        QCOMPARE(steps, 1 + 7);
    }

    void nodeChoosesWorkers() {
        QFETCH(int, kind);
        QFETCH(int, classId);
        QFETCH(QVector<int>, ids);
        TempDb t;
        edgeFixture(t.db());
        const WorkerNode node{WorkerNode::Kind(kind), classId, {}};
        QCOMPARE(settle::loadSettlement(t.db(), node, kFirst, kLast).workerIds(), ids);
    }

    void emptyPeriods_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("start after end") << kLast << kFirst;
        QTest::newRow("nothing in it") << QDate(2023, 1, 1) << QDate(2023, 12, 31);
    }
    void emptyPeriods() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        TempDb t;
        edgeFixture(t.db());
        const Settlement s = settle::loadSettlement(t.db(), allWorkersNode(), first, last);
        QCOMPARE(s.rows.size(), 7);
        // An empty period still lists the workers; what follows the name in each row must be
        // empty.
        for (const auto& r : s.rows) QCOMPARE(r.cells().mid(1).join(QString()), QString());
        QCOMPARE(s.totalText(), QStringLiteral("实发合计:0.00"));
        // A database without workers gives a total of 0.00 as well, and no rows.
        TempDb empty;
        QCOMPARE(settle::loadSettlement(empty.db(), allWorkersNode(), kFirst, kLast).totalText(),
                 QStringLiteral("实发合计:0.00"));
    }

    void groupedMatchesPerWorker_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("classId");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        const std::pair<QString, WorkerNode> nodes[] = {
            {QStringLiteral("all"), allWorkersNode()},
            {QStringLiteral("unclassified"), unclassifiedNode()},
            {QStringLiteral("车工"), {WorkerNode::JobType, 2, {}}},
            {QStringLiteral("包装"), {WorkerNode::JobType, 7, {}}}};
        // The whole month, each of its end days alone, a stretch inside it, a start after the end,
        // and a span that covers the rows of the fixtures completely. With four nodes this makes
        // 24 cases.
        const std::pair<QDate, QDate> periods[] = {{kFirst, kLast}, {kFirst, kFirst},
                                                   {kLast, kLast},  {QDate(2024, 3, 10), QDate(2024, 3, 20)},
                                                   {kLast, kFirst}, {QDate(2000, 1, 1), QDate(2099, 12, 31)}};
        for (const auto& [name, node] : nodes)
            for (const auto& [first, last] : periods)
                QTest::addRow("%s %s..%s", qPrintable(name), qPrintable(first.toString(Qt::ISODate)),
                              qPrintable(last.toString(Qt::ISODate)))
                    << int(node.kind) << node.classId << first << last;
    }
    void groupedMatchesPerWorker() {
        QFETCH(int, kind);
        QFETCH(int, classId);
        const WorkerNode node{WorkerNode::Kind(kind), classId, {}};
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // Built for the first data row and shared by those after it, which is possible because the
        // test only reads from it. A case that writes needs a database of its own.
        static TempDb* shared = [] {
            auto* t = new TempDb;
            // edgeFixture opens a transaction of its own inside this one, so Database::transaction
            // has to cope with being nested.
            t->db().transaction([t] {
                edgeFixture(t->db());
                randomFixture(t->db());
            });
            return t;
        }();
        const Settlement grouped = settle::loadSettlement(shared->db(), node, first, last);
        double referenceTotal = 0;
        QCOMPARE(describe(grouped), referenceSettlement(shared->db(), node, first, last, referenceTotal));
        // The texts above agree only to the digits shown; this compares the totals as numbers.
        QCOMPARE(grouped.total, referenceTotal);
    }

    void detailLines() {
        TempDb t;
        Database& db = t.db();
        addWorker(db, 1, QStringLiteral("张三"), 0);
        addWorker(db, 2, QStringLiteral("李四"), 0);
        addDay(db, 1, QStringLiteral("2024-03-05"), 12, 36);
        addDay(db, 1, QStringLiteral("2024-03-03"), 0.5, 1.5, QStringLiteral("按打"));
        addDay(db, 1, QStringLiteral("2024-03-31"), 0, 3000, QStringLiteral("月固定工资"));
        addDay(db, 1, QStringLiteral("2024-04-01"), 1, 1);
        addDay(db, 2, QStringLiteral("2024-03-04"), 1, 1);
        addRecord(db, 1, QStringLiteral("2024-03-04"), -30, QStringLiteral("迟到"));
        addRecord(db, 1, QStringLiteral("2024-03-01"), 0.3, QStringLiteral("全勤'奖"));
        addRecord(db, 1, QStringLiteral("2024-03-04"), 0);
        addRecord(db, 1, QStringLiteral("2024-03-06"), QVariant(), QStringLiteral("待定"));
        addRecord(db, 1, QStringLiteral("2024-02-29"), 5);
        addRecord(db, 2, QStringLiteral("2024-03-04"), 5);
        // Wages come first and records after them, each by date, although they were added in
        // another order. Only an amount above 0 is called 奖励, so 0 and a missing amount both
        // appear as 扣罚, the first with "0" and the second with an empty cell. A workload of 0 is
        // left blank.
        const QStringList expected = {
            QStringLiteral("2024/3/3|按打|0.5|1.5|"),      QStringLiteral("2024/3/5|计件|12|36|"),
            QStringLiteral("2024/3/31|月固定工资||3000|"), QStringLiteral("2024/3/1|奖励||0.3|全勤'奖"),
            QStringLiteral("2024/3/4|扣罚||-30|迟到"),     QStringLiteral("2024/3/4|扣罚||0|"),
            QStringLiteral("2024/3/6|扣罚|||待定"),
        };
        QCOMPARE(describe(settle::loadPersonalDetail(db, 1, kFirst, kLast)), expected);
        QCOMPARE(describe(settle::loadPersonalDetail(db, 1, kLast, kFirst)), QStringList());
        // A worker who doesn't exist has an empty detail and raises no error.
        QCOMPARE(describe(settle::loadPersonalDetail(db, 3, kFirst, kLast)), QStringList());
    }

    // The worked case of an advance larger than the pay: 500 against 300.30 earned owes 199.70, which
    // carried on leaves this period at 0 and is deducted from the next one's pay, to the cent.
    void advanceCarriedToNextPeriod() {
        TempDb t;
        Database& db = t.db();
        db.transaction([&] {
            addWorker(db, 1, QStringLiteral("甲"), 0);
            addWorker(db, 2, QStringLiteral("乙"), 0);
            addDay(db, 1, QStringLiteral("2024-03-05"), 10, 300.3);
            addAdvance(db, 1, QStringLiteral("2024-03-10"), 500, QStringLiteral("预支"));
            addDay(db, 2, QStringLiteral("2024-03-05"), 10, 1000);
            addAdvance(db, 2, QStringLiteral("2024-03-20"), 300);
            // The reward counts against the advance too: 300.3 + 20 - 500 leaves 179.70 owed, less
            // than the 199.70 that the pay alone would leave.
            addRecord(db, 1, QStringLiteral("2024-03-10"), 20);
            addDay(db, 1, QStringLiteral("2024-04-02"), 10, 1000);
        });
        const QDate aprilFirst(2024, 4, 1), aprilLast(2024, 4, 30);
        Settlement march = settle::loadSettlement(db, allWorkersNode(), kFirst, kLast);
        QCOMPARE(describe(march), QStringLiteral("1|甲|10|300.3|20||500|-179.7\n2|乙|10|1000|||300|700\n实发合计:520.30"));
        QVERIFY(march.rows[0].owes() && !march.rows[1].owes() && march.hasAdvances());

        // Only the worker who owes is carried; the one who does not is left alone though selected.
        const QVector<settle::CarriedOver> carried = settle::carryOver(db, {1, 2}, kFirst, kLast);
        QCOMPARE(carried.size(), 1);
        QCOMPARE(carried[0].workerId, 1);
        QCOMPARE(carried[0].amount, 179.7);
        march = settle::loadSettlement(db, allWorkersNode(), kFirst, kLast);
        // The advance is now 500 - 179.7 = 320.3, exactly what was earned, so the net pay is 0 and
        // its cell empty. The total rises from 520.30 to 700.00.
        QCOMPARE(describe(march), QStringLiteral("1|甲|10|300.3|20||320.3|\n2|乙|10|1000|||300|700\n实发合计:700.00"));
        const Settlement april = settle::loadSettlement(db, allWorkersNode(), aprilFirst, aprilLast);
        QCOMPARE(describe(april), QStringLiteral("1|甲|10|1000|||179.7|820.3\n2|乙||||||\n实发合计:820.30"));
        // A second click finds nothing owed and writes nothing.
        QVERIFY(settle::carryOver(db, {1}, kFirst, kLast).isEmpty());
        // The two advances typed in above and the two entries of the first carry-over.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM advance")).toInt(), 4);

        // Both entries are there to see, in the detail of each period and among the worker's records.
        QStringList marchDetail;
        // With true the cells gain a column for advances, between the amount and the explanation;
        // without it the lines have the shape that detailLines checks.
        for (const DetailRow& r : settle::loadPersonalDetail(db, 1, kFirst, kLast))
            marchDetail << r.dateText() + QLatin1Char('|') + r.cells(true).join(QLatin1Char('|'));
        QCOMPARE(marchDetail, QStringList({QStringLiteral("2024/3/5|计件|10|300.3||"),
                                           QStringLiteral("2024/3/10|奖励||20||"),
                                           QStringLiteral("2024/3/10|借支|||500|预支"),
                                           QStringLiteral("2024/3/31|借支|||-179.7|未扣完的借支结转下期（2024/4/1 借支）")}));
        const QVector<DetailRow> aprilDetail = settle::loadPersonalDetail(db, 1, aprilFirst, aprilLast);
        QVERIFY(settle::anyAdvance(aprilDetail));
        // Advances come after wages and records, so the carried entry is the last line.
        QCOMPARE(aprilDetail.last().explanation, QStringLiteral("上期结转（2024/3/1 至 2024/3/31 未扣完的借支）"));
        QVERIFY(!settle::anyAdvance(settle::loadPersonalDetail(db, 2, aprilFirst, aprilLast)));
    }

    // Totals by reason: every record counted once, the rewards adding up to the period's rewards and the
    // penalties to its penalties; records of other workers and other dates left out.
    void totalsByReason() {
        TempDb t;
        Database& db = t.db();
        db.transaction([&] {
            addWorker(db, 1, QStringLiteral("甲"), 0);
            addWorker(db, 2, QStringLiteral("乙"), 0);
            db.exec(QStringLiteral("INSERT INTO reason VALUES (1, '全勤奖', 100), (2, '次品扣款', NULL), (3, '迟到', 20)"));
            // A reason of 0 means that no row goes into jk_reason; such a record is counted under
            // （未注明）.
            const struct {
                int worker;
                const char* day;
                double money;
                int reason;
            } records[] = {{1, "2024-03-01", 100, 1}, {2, "2024-03-31", 100.1, 1}, {1, "2024-03-02", -0.2, 2},
                           {1, "2024-03-03", -0.1, 2},  {2, "2024-03-04", 7.5, 0},   {1, "2024-04-01", 100, 1},
                           {2, "2024-03-05", -20, 3}};
            for (const auto& r : records) {
                // Asked for before addRecord, which asks again itself. Nothing is inserted in
                // between, so both get the same key and the reason is tied to the right record.
                const int key = db.firstGapId(QStringLiteral("JK"), QStringLiteral("jkid"));
                addRecord(db, r.worker, QString::fromLatin1(r.day), r.money);
                if (r.reason) db.exec(QStringLiteral("INSERT INTO jk_reason VALUES (?, ?)"), {key, r.reason});
            }
        });
        // The numbers are written with Qt's default of six digits, which hides the binary
        // remainder of -0.2 - 0.1.
        auto lines = [](const QVector<settle::ReasonTotal>& totals) {
            QStringList out;
            for (const auto& r : totals)
                out << QStringLiteral("%1|%2|%3|%4").arg(r.reason).arg(r.count).arg(r.rewards).arg(r.penalties);
            return out;
        };
        // An empty list of ids stands for all workers. The April record is left out, so 全勤奖 has
        // two records and 100 + 100.1 = 200.1.
        const QVector<settle::ReasonTotal> all = settle::totalsByReason(db, {}, kFirst, kLast);
        QCOMPARE(lines(all), QStringList({QStringLiteral("全勤奖|2|200.1|0"), QStringLiteral("次品扣款|2|0|-0.3"),
                                          QStringLiteral("迟到|1|0|-20"), QStringLiteral("（未注明）|1|7.5|0")}));
        const Settlement s = settle::loadSettlement(db, allWorkersNode(), kFirst, kLast);
        double rewards = 0, penalties = 0, reasonRewards = 0, reasonPenalties = 0;
        for (const auto& r : s.rows) {
            // A worker without rewards has no value here rather than 0, so a default is needed for
            // adding up.
            rewards += r.rewards.value_or(0);
            penalties += r.penalties.value_or(0);
        }
        for (const auto& r : all) {
            reasonRewards += r.rewards;
            reasonPenalties += r.penalties;
        }
        // The two sides add the same amounts in a different order and may differ in the last
        // binary digit, so they are compared as money texts.
        QCOMPARE(texts::money(reasonRewards), texts::money(rewards));
        QCOMPARE(texts::money(reasonPenalties), texts::money(penalties));
        // 200.1 + 7.5 = 207.60 and -0.3 - 20 = -20.30; the record without a reason is part of the
        // sum.
        QVERIFY(settle::reasonTotalsText(all).endsWith(QStringLiteral("奖励合计：207.60\n扣罚合计：-20.30")));
        // Reasons with no record of the chosen workers are left out instead of being listed with
        // zeros.
        QCOMPARE(lines(settle::totalsByReason(db, {1}, kFirst, kLast)),
                 QStringList({QStringLiteral("全勤奖|1|100|0"), QStringLiteral("次品扣款|2|0|-0.3")}));
        QCOMPARE(settle::reasonTotalsText({}), QStringLiteral("这段时间没有奖罚记录。"));
    }

    void failedStatementThrows() {
        TempDb t;
        // Both loads read this table, so each must throw. Returning the wages alone would give a
        // net pay without rewards and penalties that looks complete.
        t.db().exec(QStringLiteral("DROP TABLE JK"));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 settle::loadSettlement(t.db(), allWorkersNode(), kFirst, kLast));
        QVERIFY_THROWS_EXCEPTION(DbError, settle::loadPersonalDetail(t.db(), 1, kFirst, kLast));
    }
};

QTEST_GUILESS_MAIN(TestSettlement)
#include "test_settlement.moc"

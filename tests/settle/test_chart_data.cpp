// The sums behind the charts and the pay slips' lines, checked against the settlement of the same data.
#include <QtTest>

#include "settle/chart_data.h"
#include "settle/settlement.h"
#include "settle/slip_data.h"
#include "store/database.h"
#include "core/texts.h"
#include "support/temp_db.h"

using namespace settle;

namespace {

// Two job types and an unclassified worker; March 2024 with a day before and after it, piece work and
// fixed wages, rewards and penalties, and a second year for the monthly sums.
void fill(Database& db) {
    // The numbers are chosen so that they can be told apart in a sum: what belongs to March, what
    // lies a day outside it and who earned it all stay recognisable in the expected values.
    db.transaction([&db] {
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (2, '车工'), (1, '包装')"));
        // Workers 1 and 4 share both name and job type, so a sum grouped by name would merge them.
        // Worker 3 has class 0, which matches no row of worker_class and makes him unclassified.
        db.exec(
            QStringLiteral("INSERT INTO worker VALUES (1, '张三', 2), (2, '李四', 1), (3, '王五', 0),"
                           " (4, '张三', 2)"));
        // The date is stored twice, as the number from texts::ord and as the text itself, and both
        // come from the same argument so that they can't disagree.
        auto day = [&db](int id, const QString& d, const QString& unt, double worknum, double wage) {
            db.exec(QStringLiteral("INSERT INTO salary VALUES (?, ?, ?, 1, ?, ?, ?)"),
                    {texts::ord(texts::fromEdDate(d)), id, unt, worknum, wage, d});
        };
        day(1, QStringLiteral("2024-02-29"), QStringLiteral("计件"), 99, 999);
        day(1, QStringLiteral("2024-03-01"), QStringLiteral("计件"), 10, 30);
        day(1, QStringLiteral("2024-03-02"), QStringLiteral("计件"), 5, 15);
        day(2, QStringLiteral("2024-03-01"), QStringLiteral("计件"), 4, 8);
        day(2, QStringLiteral("2024-03-31"), QStringLiteral("月固定工资"), 0, 500);
        day(3, QStringLiteral("2024-03-02"), QStringLiteral("计时"), 8, 80);
        day(4, QStringLiteral("2024-03-02"), QStringLiteral("计件"), 1, 3);
        day(1, QStringLiteral("2024-04-01"), QStringLiteral("计件"), 7, 21);
        day(4, QStringLiteral("2025-01-15"), QStringLiteral("计件"), 2, 6);
        db.exec(QStringLiteral(
            "INSERT INTO JK VALUES (1, 1, 10, '2024-03-01', '全勤'), (2, 1, -3, '2024-03-15', '迟到'),"
            " (3, 3, 6, '2024-03-20', ''), (4, 2, 5, '2024-04-01', '')"));
    });
}

const QDate kFirst(2024, 3, 1), kLast(2024, 3, 31);

ChartScope everyone(QDate first = kFirst, QDate last = kLast) {
    return {allWorkersNode(), {}, first, last};
}

QList<QPair<QDate, double>> pairs(const QVector<ChartPoint>& points) {
    QList<QPair<QDate, double>> out;
    for (const ChartPoint& p : points) out << qMakePair(p.day, p.value);
    return out;
}

// A list keeps the ranking and both entries of a repeated name, where a map would lose them.
QList<QPair<QString, double>> pairs(const QVector<NamedSum>& sums) {
    QList<QPair<QString, double>> out;
    for (const NamedSum& s : sums) out << qMakePair(s.name, s.value);
    return out;
}

}  // namespace

class TestChartData : public QObject {
    Q_OBJECT
private slots:
    void curvesAddUpEachDay() {
        TempDb t;
        fill(t.db());
        // March 1 is 30 + 8 = 38 and March 2 is 15 + 80 + 3 = 98. Rewards and penalties stay out
        // of this curve, and days without wages get no point instead of a zero.
        QCOMPARE(pairs(loadWageCurve(t.db(), everyone())),
                 (QList<QPair<QDate, double>>{
                     {QDate(2024, 3, 1), 38}, {QDate(2024, 3, 2), 98}, {QDate(2024, 3, 31), 500}}));
        // Per job type in the tree's order and billing method; the unclassified worker is left out.
        const QVector<NamedCurve> workload = loadWorkloadCurves(t.db(), everyone());
        // The fixed wage of 包装 on March 31 has a workload of 0 and adds neither a third curve nor
        // a point to its job type's curve.
        QCOMPARE(workload.size(), 2);
        QCOMPARE(workload[0].name, QStringLiteral("车工（计件）"));
        QCOMPARE(pairs(workload[0].points),
                 (QList<QPair<QDate, double>>{{QDate(2024, 3, 1), 10}, {QDate(2024, 3, 2), 6}}));
        QCOMPARE(workload[1].name, QStringLiteral("包装（计件）"));
        QCOMPARE(pairs(workload[1].points), (QList<QPair<QDate, double>>{{QDate(2024, 3, 1), 4}}));
        // A long period by month.
        QVERIFY(chartsByMonth(QDate(2024, 1, 1), QDate(2025, 12, 31)));
        QVERIFY(!chartsByMonth(kFirst, kLast));
        // Each point stands on the first of its month, so March is 38 + 98 + 500 = 636. Months
        // without wages are skipped.
        QCOMPARE(pairs(loadWageCurve(t.db(), everyone(QDate(2024, 1, 1), QDate(2025, 12, 31)))),
                 (QList<QPair<QDate, double>>{{QDate(2024, 2, 1), 999},
                                              {QDate(2024, 3, 1), 636},
                                              {QDate(2024, 4, 1), 21},
                                              {QDate(2025, 1, 1), 6}}));
    }

    // The pay per job type and per worker add up to the settlement's total; the scope narrows both.
    void payMatchesTheSettlement() {
        TempDb t;
        fill(t.db());
        const Settlement s = loadSettlement(t.db(), allWorkersNode(), kFirst, kLast);
        const QVector<NamedSum> byType = loadPayByJobType(t.db(), everyone());
        double sum = 0;
        for (const NamedSum& n : byType) sum += n.value;
        QCOMPARE(sum, s.total);
        // Largest first, with rewards and penalties included: 包装 8 + 500, 未分类 80 + 6, 车工 45 + 10 -
        // 3 for worker 1 plus 3 for worker 4. Unlike the workload curves, the pay keeps the
        // unclassified worker; without him the sum would miss the settlement's total.
        QCOMPARE(pairs(byType), (QList<QPair<QString, double>>{{"包装", 508}, {"未分类", 86}, {"车工", 55}}));
        QCOMPARE(pairs(loadTopPay(t.db(), everyone(), 3)),
                 (QList<QPair<QString, double>>{{"李四", 508}, {"王五", 86}, {"张三", 52}}));
        // A limit above the number of workers returns the four there are.
        QCOMPARE(pairs(loadTopPay(t.db(), everyone(), 10)).size(), 4);

        const WorkerNode lathe{WorkerNode::JobType, 2, QStringLiteral("车工")};
        // The namesakes stay two entries, 52 and 3, because the pay is summed by worker and not by
        // name.
        QCOMPARE(pairs(loadTopPay(t.db(), {lathe, {}, kFirst, kLast}, 10)),
                 (QList<QPair<QString, double>>{{"张三", 52}, {"张三", 3}}));
        QCOMPARE(pairs(loadWageCurve(t.db(), {unclassifiedNode(), {}, kFirst, kLast})),
                 (QList<QPair<QDate, double>>{{QDate(2024, 3, 2), 80}}));
        // Chosen workers win over the node.
        QCOMPARE(pairs(loadPayByJobType(t.db(), {lathe, {2, 3}, kFirst, kLast})),
                 (QList<QPair<QString, double>>{{"包装", 508}, {"未分类", 86}}));
    }

    // The slips' lines of everyone at once are each worker's personal detail.
    void detailsOfManyAreEachOnesDetail() {
        TempDb t;
        fill(t.db());
        const QHash<int, QVector<DetailRow>> all = loadPersonalDetails(t.db(), {1, 2, 4}, kFirst, kLast);
        QCOMPARE(all.size(), 3);
        for (int id : {1, 2, 4}) {
            const QVector<DetailRow> one = loadPersonalDetail(t.db(), id, kFirst, kLast);
            // The sizes are compared first, because a failed comparison leaves the test before the
            // loop can index past the shorter list.
            QCOMPARE(all.value(id).size(), one.size());
            for (int i = 0; i < one.size(); ++i) QCOMPARE(all.value(id)[i].cells(), one[i].cells());
        }
        // The key is a worker's id: worker 2 is in job type 1, 包装. Read as a job type's id, 2
        // would give 车工.
        QCOMPARE(loadJobTypeNames(t.db()).value(2), QStringLiteral("包装"));
        QVERIFY(!loadJobTypeNames(t.db()).contains(3));
    }
};

QTEST_GUILESS_MAIN(TestChartData)
#include "test_chart_data.moc"

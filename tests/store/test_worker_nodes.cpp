#include <QtTest>

#include "daily/day_document.h"
#include "settle/settlement.h"
#include "staff/roster.h"
#include "store/database.h"
#include "store/worker_nodes.h"
#include "support/temp_db.h"

// One rule decides which workers a job-type node holds, and the staff list, the day sheet and the
// settlement all follow it: a worker whose job type is 0 or no longer exists is unclassified, and a job
// type the user named 未分类 or 全部工种 is a job type like any other.
class TestWorkerNodes : public QObject {
    Q_OBJECT

    static void fill(Database& db) {
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工'), (2, '未分类'), (3, '全部工种')"));
        db.exec(QStringLiteral("INSERT INTO worker VALUES (1, '甲', 1), (2, '乙', 0), (3, '丙', 2),"
                               " (4, '丁', 99), (5, '戊', 3), (6, '己', 1)"));
    }

    // The ids each page shows under the node.
    static QVector<int> staffGroup(Database& db, const WorkerNode& node) {
        const Roster roster = loadRoster(db);
        QVector<int> ids;
        for (const RosterEntry& w : roster.workers) {
            const int group = roster.groupOf(w);
            const bool unclassified = group == roster.jobTypes.size();
            const bool in = node.kind == WorkerNode::All ||
                            (node.kind == WorkerNode::Unclassified && unclassified) ||
                            (node.kind == WorkerNode::JobType && !unclassified &&
                             roster.jobTypes[group].id == node.classId);
            if (in) ids << w.id;
        }
        return ids;
    }
    static QVector<int> daySheet(Database& db, const WorkerNode& node) {
        DayDocument day(db);
        day.load(QDate(2024, 3, 5));
        DaySheet& sheet = day.sheet();
        QVector<int> ids;
        for (int k : sheet.entriesOf(node)) ids << sheet.workerId(k);
        return ids;
    }
    static QVector<int> settlement(Database& db, const WorkerNode& node) {
        return settle::loadSettlement(db, node, QDate(2024, 3, 1), QDate(2024, 3, 31)).workerIds();
    }

private slots:
    void everyPageHoldsTheSameWorkers_data() {
        QTest::addColumn<int>("nodeIndex");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QVector<int>>("ids");
        QTest::newRow("全部工种") << 0 << QStringLiteral("全部工种") << QVector<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("车工") << 1 << QStringLiteral("车工") << QVector<int>{1, 6};
        QTest::newRow("job type named 未分类") << 2 << QStringLiteral("未分类") << QVector<int>{3};
        QTest::newRow("job type named 全部工种") << 3 << QStringLiteral("全部工种") << QVector<int>{5};
        QTest::newRow("unclassified: none and a deleted job type") << 4 << QStringLiteral("未分类") << QVector<int>{2, 4};
    }
    void everyPageHoldsTheSameWorkers() {
        QFETCH(int, nodeIndex);
        QFETCH(QString, caption);
        QFETCH(QVector<int>, ids);
        TempDb t;
        fill(t.db());
        const QVector<WorkerNode> nodes = loadWorkerNodes(t.db());
        QCOMPARE(nodes.size(), 5);
        const WorkerNode node = nodes[nodeIndex];
        QCOMPARE(node.caption, caption);
        QCOMPARE(staffGroup(t.db(), node), ids);
        QCOMPARE(daySheet(t.db(), node), ids);
        QCOMPARE(settlement(t.db(), node), ids);
    }
};

QTEST_GUILESS_MAIN(TestWorkerNodes)
#include "test_worker_nodes.moc"

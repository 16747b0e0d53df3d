/*
 * Decides which workers a job-type node covers, in memory through holds or in a query through
 * sqlCondition, and builds the node list from worker_class.
 */
#include "store/worker_nodes.h"

#include "store/database.h"

bool WorkerNode::holds(int workerClassId) const {
    switch (kind) {
        case All:
            return true;
        case Unclassified:
            // A deleted job type's id, say 7, matches only once the caller has turned it into 0;
            // sqlCondition looks the id up itself.
            return workerClassId == 0;
        case JobType:
            break;
    }
    return workerClassId == classId;
}

QString WorkerNode::sqlCondition(QVariantList& binds) const {
    switch (kind) {
        case All:
            return {};
        case Unclassified:
            // class_id is NOT NULL: a single null from the subquery would make NOT IN match no
            // worker.
            return QStringLiteral("w.class_worker NOT IN (SELECT class_id FROM worker_class)");
        case JobType:
            break;
    }
    binds << classId;
    return QStringLiteral("w.class_worker = ?");
}

WorkerNode allWorkersNode() {
    return {WorkerNode::All, 0, kAllWorkersCaption};
}

WorkerNode unclassifiedNode() {
    return {WorkerNode::Unclassified, 0, kUnclassifiedCaption};
}

QVector<WorkerNode> loadWorkerNodes(Database& db) {
    QVector<WorkerNode> nodes{allWorkersNode()};
    Query q = db.query(QStringLiteral("SELECT class_id, class_name FROM worker_class ORDER BY rowid"));
    while (q.next()) nodes.push_back({WorkerNode::JobType, q.integer(0), q.text(1)});
    nodes.push_back(unclassifiedNode());
    return nodes;
}

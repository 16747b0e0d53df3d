#pragma once

#include <QString>
#include <QVariantList>
#include <QVector>

class Database;

// The nodes of the job-type trees of the day page and the settlement page, and which workers each
// holds. One rule for every page (the staff list groups by it too): a worker whose job type id names
// no job type, 0 included, is unclassified. A node is told by its kind and id, never by its caption,
// so a job type that the user named 未分类 or 全部工种 is a job type like any other.
struct WorkerNode {
    enum Kind { All, Unclassified, JobType };
    Kind kind = All;
    int classId = 0;  // JobType only
    QString caption;

    // Whether a worker belongs here. classId: the worker's job type, 0 when it is unclassified or names
    // a job type that no longer exists (see normalClassId).
    bool holds(int workerClassId) const;

    // The condition on the worker table aliased w, for a WHERE clause ("" for all workers), and the
    // values it binds.
    QString sqlCondition(QVariantList& binds) const;

    bool operator==(const WorkerNode& other) const { return kind == other.kind && classId == other.classId; }
};

inline const QString kAllWorkersCaption = QStringLiteral("全部工种");
inline const QString kUnclassifiedCaption = QStringLiteral("未分类");

WorkerNode allWorkersNode();
WorkerNode unclassifiedNode();

// 全部工种, then every job type in the order they were added, then 未分类.
QVector<WorkerNode> loadWorkerNodes(Database& db);

#pragma once

#include <QTreeWidget>

#include "store/worker_nodes.h"

// The job-type tree of the day page and the settlement page: 全部工种 on top, every job type and 未分类
// under it. Each node carries its WorkerNode, so pages never go by a caption.
class JobTypeTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit JobTypeTree(QWidget* parent = nullptr);

    // Rebuilds the tree from nodes (the first one the top node) and makes the top node current, all
    // without signals: the page loads its list for that node itself.
    void setNodes(const QVector<WorkerNode>& nodes);
    bool hasNodes() const { return topLevelItemCount() > 0; }
    // The current node; all workers when the tree is empty.
    WorkerNode currentNode() const;
    // Makes the top node current without a signal.
    void selectTopSilently();

signals:
    // The user (or a page) chose another node.
    void nodeChosen(const WorkerNode& node);

private:
    QVector<WorkerNode> nodes_;
};

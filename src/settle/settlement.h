#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class Database;

// What the settlement page shows: per worker the sums of a period, and one worker's lines.
namespace settle {

// The captions of the job-type tree that are not job types.
inline const QString kAllNode = QStringLiteral("全部工种");
inline const QString kUnclassifiedNode = QStringLiteral("未分类");

// A node is recognised by its caption alone, so a job type that the user named 全部工种 or 未分类 stands
// for all workers or for the unclassified ones.
enum class NodeKind { All, Unclassified, JobType };
NodeKind nodeKind(const QString& caption);

// One row of the settlement list.
struct SettlementRow {
    int workerId = 0;
    // name, workload, base wage, rewards, penalties, net pay; an empty text is an empty cell.
    QStringList cells;
    double netPay = 0;
};

struct Settlement {
    QVector<SettlementRow> rows;
    double total = 0;  // the net pays added up
    QVector<int> workerIds() const;
    // "实发合计:" and the total with two decimals.
    QString totalText() const;
};

// Sums the wage rows and reward/penalty records of the node's workers between first and last, both
// included. Workers come in the order they were added. step runs after each statement.
Settlement loadSettlement(Database& db, const QString& nodeCaption, const QDate& first, const QDate& last,
                          const std::function<void()>& step = {});

// One line of a worker's detail.
struct DetailRow {
    QString date;  // yyyy/m/d
    // type, workload, amount, explanation
    QStringList cells;
};

// The worker's wage rows in day order, then the worker's reward/penalty records in date order.
QVector<DetailRow> loadPersonalDetail(Database& db, int workerId, const QDate& first, const QDate& last);

// The title above the detail: "个人明细表" with no worker, else the name and "明细表".
QString detailTitle(const QString& workerName, bool selected);

}  // namespace settle

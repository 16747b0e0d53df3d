#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

#include "store/worker_nodes.h"

class Database;

// What the settlement page shows: per worker the sums of a period, and one worker's lines.
namespace settle {

// One row of the settlement list. A missing value is an empty cell: no rows summed, or (workload) no
// work above 0; the net pay shows empty when it is 0.
struct SettlementRow {
    int workerId = 0;
    QString name;
    std::optional<double> workload;
    std::optional<double> baseWage;
    std::optional<double> rewards;    // above 0
    std::optional<double> penalties;  // below 0
    double netPay = 0;
    bool former = false;  // left the workshop (worker_left)

    // The name as the list and the sheets show it: a former worker's marked （离职）.
    QString shownName() const;
    // The six texts the list shows: name, workload, base wage, rewards, penalties, net pay.
    QStringList cells() const;
};

struct Settlement {
    QVector<SettlementRow> rows;
    double total = 0;  // the net pays added up
    QVector<int> workerIds() const;
    // "实发合计:" and the total with two decimals.
    QString totalText() const;
};

// Sums the wage rows and reward/penalty records of the node's workers between first and last, both
// included. Workers come in the order they were added. step runs once the records are summed, then
// once per worker.
Settlement loadSettlement(Database& db, const WorkerNode& node, const QDate& first, const QDate& last,
                          const std::function<void()>& step = {});

// One line of a worker's detail: a wage row (type is its billing method) or a reward/penalty record
// (type 奖励 or 扣罚, with its explanation).
struct DetailRow {
    QString storedDate;  // as stored, yyyy-mm-dd
    QString type;
    std::optional<double> workload;  // wage rows with work above 0 only
    std::optional<double> amount;
    QString explanation;

    // The date as the list shows it, yyyy/m/d; a stored text that is no date is shown as stored.
    QString dateText() const;
    // type, workload, amount, explanation as the list shows them.
    QStringList cells() const;
};

// The worker's wage rows in day order, then the worker's reward/penalty records in date order.
QVector<DetailRow> loadPersonalDetail(Database& db, int workerId, const QDate& first, const QDate& last);

// All a pay sheet needs: the period and the rows of the settlement list.
struct PaySheetRequest {
    QDate first, last;
    QVector<SettlementRow> rows;
};

// All a personal detail sheet needs: the worker (the name as the list shows it), the period and the
// worker's lines.
struct DetailSheetRequest {
    int workerId = 0;
    QString workerName;
    QDate first, last;
    QVector<DetailRow> rows;
};

// The title above the detail: "个人明细表" with no worker, else the name and "明细表".
QString detailTitle(const QString& workerName, bool selected);

}  // namespace settle

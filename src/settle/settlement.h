#pragma once

#include <QDate>
#include <QHash>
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
    std::optional<double> advances;   // the period's advances less what was repaid in it
    double netPay = 0;
    // The months of the period in which the worker was given a monthly wage more than once (yyyy/m), so
    // that a wage paid twice is seen before it is paid.
    QStringList monthlyWageRepeated;
    bool former = false;  // left the workshop (worker_left)

    // The name as the list and the sheets show it: a former worker's marked （离职）.
    QString shownName() const;
    // The seven texts the list shows: name, workload, base wage, rewards, penalties, advances, net pay.
    QStringList cells() const;
    // Advances exceed what the worker earned: he owes the rest (see carryOver).
    bool owes() const { return netPay < 0; }
};

// The settlement list's column captions, in the order of SettlementRow::cells().
QStringList settlementColumns();

struct Settlement {
    QVector<SettlementRow> rows;
    double total = 0;  // the net pays added up
    QVector<int> workerIds() const;
    // "实发合计:" and the total with two decimals.
    QString totalText() const;
    // Whether any worker of the list has an advance in the period: the sheets show the 借支 column then.
    bool hasAdvances() const;
};

// Whether any of these rows has an advance.
bool anyAdvance(const QVector<SettlementRow>& rows);

// Sums the wage rows and reward/penalty records of the node's workers between first and last, both
// included. Workers come in the order they were added. step runs once the records are summed, then
// once per worker.
Settlement loadSettlement(Database& db, const WorkerNode& node, const QDate& first, const QDate& last,
                          const std::function<void()>& step = {});

// One line of a worker's detail: a wage row (type is its billing method), a reward/penalty record
// (type 奖励 or 扣罚, with its explanation, led by its reason when it has one) or an advance (type 借支,
// its amount in advance rather than amount, so the amounts still add up to what he earned).
struct DetailRow {
    QString storedDate;  // as stored, yyyy-mm-dd
    QString type;
    std::optional<double> workload;  // wage rows with work above 0 only
    std::optional<double> amount;
    QString explanation;
    std::optional<double> advance;
    QString reason;  // the reward/penalty record's named reason
    // A work line of the wage row above it: type 明细, the line in the explanation, no date, no amount
    // of its own (the wage row holds the sum), so every total stays as it was.
    bool workLine = false;

    // The date as the list shows it, yyyy/m/d; a stored text that is no date is shown as stored.
    QString dateText() const;
    // type, workload, amount, explanation as the list shows them; with advances, the advance after
    // the amount.
    QStringList cells(bool withAdvances = false) const;
    // The explanation as the list shows it: led by the record's reason when it has one.
    QString note() const;
    // A reward/penalty record, an advance; else a wage row.
    bool isRecord() const { return type == QStringLiteral("奖励") || type == QStringLiteral("扣罚"); }
    bool isAdvance() const { return type == QStringLiteral("借支"); }
};

// Whether any of a worker's lines is an advance: the detail shows the 借支 column then.
bool anyAdvance(const QVector<DetailRow>& rows);

// The worker's wage rows in day order, each followed by its work lines, then his reward/penalty records in
// date order, then his advances in date order.
QVector<DetailRow> loadPersonalDetail(Database& db, int workerId, const QDate& first, const QDate& last);
// The same for each of the workers at once (the pay slips); a worker without lines is not in it. The
// strips count days and leave the work lines to the phone slips: WorkLines::Left spares reading them.
enum class WorkLines { Included, Left };
QHash<int, QVector<DetailRow>> loadPersonalDetails(Database& db, const QVector<int>& workerIds,
                                                   const QDate& first, const QDate& last,
                                                   WorkLines workLines = WorkLines::Included);

// 工序产量: the period's work lines summed by item, and by worker within an item.
struct ItemOutputRow {
    QString item;    // "编号 名称" on an item's total row and "总计" on the last; empty on a worker's row
    QString worker;  // on a worker's row
    double quantity = 0, amount = 0;
    QStringList cells() const;
};
// Items in the order of their numbers, each total followed by its workers in the order of workerIds,
// and last the total of all; only the lines of these workers. Nothing when they have no lines.
QVector<ItemOutputRow> loadItemOutput(Database& db, const QVector<int>& workerIds, const QDate& first,
                                      const QDate& last);
// The sheet's column headers.
QStringList itemOutputHeaders();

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

// One named reason's rewards and penalties of a period, added up.
struct ReasonTotal {
    QString reason;  // "（未注明）" for records given without a reason
    int count = 0;
    double rewards = 0;    // the amounts above 0
    double penalties = 0;  // the rest
};

// The reward/penalty records of these workers (all workers when empty) between first and last, summed
// per reason in the order the reasons are kept, records without a reason last. The rewards add up to the
// period's rewards, the penalties to its penalties. Throws DbError.
QVector<ReasonTotal> totalsByReason(Database& db, const QVector<int>& workerIds, const QDate& first,
                                    const QDate& last);
// The totals as lines for a notice, each with its count and sums with two decimals, and last the
// rewards and the penalties of all reasons.
QString reasonTotalsText(const QVector<ReasonTotal>& totals);

// One worker whose advances were carried on.
struct CarriedOver {
    int workerId = 0;
    QString name;
    double amount = 0;  // what he still owes, now an advance of the next period
};

// For the workers among workerIds whose advances in the period exceed what they earned, as the file
// holds it now: a repayment of the uncovered part on the last day of the period (his net pay becomes 0)
// and the same amount as an advance on the day after, both explained. Workers who owe nothing are left
// as they are. One transaction: all of it or none. Returns who was carried, in list order. Throws
// DbError.
QVector<CarriedOver> carryOver(Database& db, const QVector<int>& workerIds, const QDate& first,
                               const QDate& last);

// The title above the detail: "个人明细表" with no worker, else the name and "明细表".
QString detailTitle(const QString& workerName, bool selected);

}  // namespace settle

#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include "store/worker_nodes.h"

class Database;

// The sums behind the settlement page's charts. Each chart is one statement that adds up in the
// database, so ten years of a large workshop cost one pass and never come into memory row by row.
namespace settle {

// The workers a chart covers: the given ones when there are any, else the node's.
struct ChartScope {
    WorkerNode node;
    QVector<int> workerIds;
    QDate first, last;
};

// A period longer than this many days is added up by month, not by day: ten years of days would be a
// smear of 3650 points on a screen 1000 pixels wide.
inline constexpr int kDailyChartDays = 92;
bool chartsByMonth(const QDate& first, const QDate& last);

struct ChartPoint {
    QDate day;  // the day, or the first of the month when added up by month
    double value = 0;
};

// The wages of each day (or month) of the period, days without wages left out.
QVector<ChartPoint> loadWageCurve(Database& db, const ChartScope& scope);

// The workload of each day (or month) per job type and billing method: pieces, metres and dozens are
// not added to each other. One series per pair that has any workload, the job types in the order of
// the tree; workers without a job type are left out.
struct NamedCurve {
    QString name;
    QVector<ChartPoint> points;
};
QVector<NamedCurve> loadWorkloadCurves(Database& db, const ChartScope& scope);

// A name with its sum: the pay (wages, rewards and penalties) per job type, or per worker.
struct NamedSum {
    QString name;
    double value = 0;
};
// Largest first; workers without a job type under 未分类.
QVector<NamedSum> loadPayByJobType(Database& db, const ChartScope& scope);
// The limit best-paid workers, largest first.
QVector<NamedSum> loadTopPay(Database& db, const ChartScope& scope, int limit);

// A worker of the scope with the pay of the period: his wages, rewards and penalties added up.
struct WorkerPay {
    int id = 0;
    QString name;
    int jobType = -1;  // -1 without one
    QString jobTypeName;
    double pay = 0;
};
// The workers of the scope that have any amount in the period, in the order they were added: what both
// sums above are made of, read once for both tabs of the charts window.
QVector<WorkerPay> loadWorkerPay(Database& db, const ChartScope& scope);
QVector<NamedSum> payByJobType(const QVector<WorkerPay>& pay);
QVector<NamedSum> topPay(QVector<WorkerPay> pay, int limit);

}  // namespace settle

#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

#include "reports/page_model.h"
#include "settle/settlement.h"

class Database;

// The pay sheet (工资发放表): the settlement list of a period as a printed wage list with its totals.
namespace report {

// A cell as stored in temp_ffb: the text the list showed and, when that text is a number, the number.
struct PayCell {
    QString text;
    std::optional<double> number;
};

struct PaySheetRow {
    QString name;
    QString jobType;
    PayCell workload, baseWage, rewards, penalties, netPay;
    PayCell advances;
};

// The four sums of the totals box; rewards and penalties add into one sum.
struct PaySheetTotals {
    double workload = 0;
    double baseWage = 0;
    double rewardsAndPenalties = 0;
    double netPay = 0;
    double advances = 0;
};

struct PaySheetData {
    QDate first, last;  // the settlement period
    QDate built;        // the day the sheet is made, printed as [Date]
    QVector<PaySheetRow> rows;
    PaySheetTotals totals;
    // A period with any advance has the 借支 column and its total.
    bool withAdvances = false;
};

// "Y.M.D——Y.M.D工资发放表".
QString paySheetTitle(const QDate& first, const QDate& last);
// The totals box: four lines (five with advances, 借支合计 before 实发合计), each sum with two decimals
// and no grouping.
QStringList totalsLines(const PaySheetTotals& totals, bool withAdvances = false);
// A row amount: two decimals with digit grouping (1,234.50).
QString groupedAmount(double value);
// A money cell as the sheets print it: a number grouped, and for a spreadsheet rounded to cents with that
// format; a text that is no number as it is, without its control characters.
struct AmountCell {
    QString text;
    std::optional<double> number;
    QString numberFormat;
};
AmountCell amountCell(const QString& text);
// Adds up the rows' cells that are not empty. A cell that is not a number throws a DbError naming it.
PaySheetTotals sumTotals(const QVector<PaySheetRow>& rows);

using FillProgress = std::function<void(int done, int total)>;

// Empties temp_ffb and writes one row per settlement row, with the worker's job-type name (empty for a
// worker without one or no longer on the roster). All in one transaction: when any row fails, the table
// keeps what it held before. progress runs after each row.
void fillPaySheetTable(Database& db, const QVector<settle::SettlementRow>& rows,
                       const FillProgress& progress = {});
// The rows of temp_ffb in the order they were written, with the totals.
PaySheetData readPaySheetTable(Database& db, const QDate& first, const QDate& last, const QDate& built);
// temp_ffb keeps the columns every earlier build made it with, so the advances of the rows just written
// come from those rows, in the same order; with any advance the sheet gets its 借支 column.
void addAdvances(PaySheetData& data, const QVector<settle::SettlementRow>& rows);

// Lays out the sheet on A4 pages as the template gives it.
Document buildPaySheet(const PaySheetData& data);

// The template's measures, in report units, for whoever checks the pages.
namespace paysheet {
inline constexpr double kMargin = 56.6929;  // 15 mm
inline constexpr double kTitleBand = 75.59;
inline constexpr double kHeaderBand = 68.03;
inline constexpr double kHeaderRowTop = 41.57;
inline constexpr double kRowHeight = 26.46;
inline constexpr double kFooterBand = 22.68;
inline constexpr double kTableWidth = 680.32;
inline constexpr int kColumns = 9;
inline constexpr double kColumnLeft[kColumns] = {0,      52.91,  128.50, 264.57, 313.70,
                                                 396.85, 453.54, 510.24, 600.95};
// With the 借支 column (after 扣罚): the job type and the remark give up the room it takes.
inline constexpr int kColumnsWithAdvances = 10;
inline constexpr double kColumnLeftWithAdvances[kColumnsWithAdvances] = {
    0, 52.91, 128.50, 208.00, 257.13, 340.28, 396.97, 453.66, 525.00, 615.71};
}  // namespace paysheet

}  // namespace report

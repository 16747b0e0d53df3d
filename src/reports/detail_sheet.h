#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include "reports/page_model.h"
#include "settle/settlement.h"

// The personal detail sheet (个人明细表): one worker's wage rows and reward/penalty records of a period as
// a table of five columns under a title naming the period and the worker.
namespace report {

struct DetailSheetData {
    QString workerName;
    QDate first, last;  // the settlement period
    QDate built;        // the day the sheet is made, printed as [Date]
    QVector<settle::DetailRow> rows;
};

// "Y.M.D——Y.M.D" + name + "明细表".
QString detailSheetTitle(const QDate& first, const QDate& last, const QString& workerName);
// The five column headers (six with 借支 after 金额); their full-width spaces set each column's least
// width.
QStringList detailHeaders(bool withAdvances = false);

// A sheet of the detail's kind: a title, then a table of these headers and rows (texts as shown), whose
// columns firstNumberColumn..lastNumberColumn stay numbers in a spreadsheet.
struct TableSheetData {
    QString title;
    QString sheetName;
    QDate built;
    QStringList headers;
    std::vector<QStringList> rows;
    int firstNumberColumn = 0, lastNumberColumn = -1;
};
Document buildTableSheet(TableSheetData data);

// Lays out the sheet on A4: the title on the first page, the table below it, continued on further pages
// under the page header with the header row repeated; columns that do not fit the width go to further
// pages, across first, then down.
Document buildDetailSheet(const DetailSheetData& data);

// The template's measures, in report units.
namespace detailsheet {
inline constexpr double kMarginLeft = 75.5906;  // 20 mm
inline constexpr double kMarginTop = 56.6929;   // 15 mm
inline constexpr double kPrintableWidth = 642.52;
inline constexpr double kHeaderBand = 56.98;
inline constexpr double kFooterBand = 26.46;
inline constexpr double kTableTop = 132.64;  // on the first page, from the printable area's top
inline constexpr double kGap = 3;
inline constexpr double kMaxColumnWidth = 500;
inline constexpr double kCellHeight = 24;
}  // namespace detailsheet

}  // namespace report

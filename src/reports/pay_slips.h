#pragma once

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "reports/page_model.h"
#include "settle/settlement.h"

// Pay slips (工资条): every worker's row of the settlement under its own header, with a short account of
// what he did, as strips to cut apart on A4, or as one small page per worker to send to his phone.
namespace report {

struct SlipWorker {
    int workerId = 0;
    QString name;
    QString jobType;
    QStringList cells;                 // his texts in the settlement's columns, as the list showed them
    QVector<settle::DetailRow> lines;  // his personal detail: wage rows, records, advances
};

struct PaySlipData {
    QDate first, last;    // the settlement period
    QDate built;          // the day the slips are made
    QStringList columns;  // the settlement list's captions, the first being the name
    QVector<SlipWorker> workers;
};

// "Y.M.D——Y.M.D工资条".
QString paySlipTitle(const QDate& first, const QDate& last);
// The period as a file name's first part: "2026年12月" for a whole month, else "2026.12.1-2026.12.15".
QString slipPeriodName(const QDate& first, const QDate& last);
// The short account under a strip: the days he worked with each day's workload (or billing method
// where there is none), then his rewards and penalties, then his advances, each with its explanation.
QString workSummary(const SlipWorker& worker, const QDate& first, const QDate& last);

// The strips on A4 pages, as many as fit, never one split over two pages, a dashed line to cut along
// between two strips of a page. The columns are the settlement's with 工种 after the name.
Document buildPaySlips(const PaySlipData& data);
// One worker's slip alone on a narrow page as long as it needs, big enough to read on a phone's screen
// without zooming: his sums one under the other, then a line per day and per record.
Document buildPhoneSlip(const PaySlipData& data, int worker);

// The file name of each worker's slip, in the order of the workers: the period, "_", the name made safe
// for a file name (no folder separator, no leading dot, nothing a file system refuses), and the suffix.
// Names that would come out alike (two workers of one name) each get their worker's id after the name.
QStringList slipFileNames(const PaySlipData& data, const QString& suffix);

enum class SlipFormat { Png, Jpeg, Pdf };
QString slipSuffix(SlipFormat format);
// A slip's picture is 540 pixels across, one and a half times the page's 360 units: a phone shows it at
// its screen's width, where the 16-unit text of the lines stands 24 pixels high, as large as a web page's
// text and clear on a fine screen, and a month of days is a few screens long. Twice the size read no
// better and cost nearly twice the time to draw and pack.
inline constexpr double kPhoneDpi = 1.5 * kUnitsPerInch;
// The picture of a phone slip: its one page at kPhoneDpi, in shades of grey (it has no colour, and a
// grey picture packs in about half the time).
QImage renderPhoneSlip(const Document& doc);

// Writes one file per worker into folder under slipFileNames. skip[i] true leaves worker i's file as it
// is. Returns an empty text, or why a file could not be written (the files before it are kept).
// progress runs after each worker.
QString writeSlipFiles(const PaySlipData& data, SlipFormat format, const QString& folder,
                       const QStringList& names, const std::vector<bool>& skip,
                       const std::function<void(int done, int total)>& progress = {});

// The A4 strips' measures, in report units.
namespace payslips {
inline constexpr double kMargin = 56.6929;  // 15 mm
inline constexpr double kTableWidth = 680.32;
inline constexpr double kTitleBand = 40;
inline constexpr double kFooterBand = 22.68;
inline constexpr double kHeaderHeight = 24;
inline constexpr double kValueHeight = 26;
inline constexpr double kCutGap = 14;  // above and below the cut line
inline constexpr int kSummaryLines = 4;
}  // namespace payslips

}  // namespace report

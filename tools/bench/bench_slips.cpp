// Pay slips and charts over the 500-worker demo, each beside the pay sheet's figure it is held to: the
// strips from the click to page 1, one file per worker against the pay sheet's JPEG pages of the same
// workers, and the charts window of a month and of ten years from the click until it is painted.
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>

#include "bench.h"
#include "reports/pay_sheet.h"
#include "reports/pay_slips.h"
#include "reports/slip_commands.h"
#include "reports/writers.h"
#include "settle/charts_dialog.h"
#include "settle/settlement.h"
#include "settle/slip_data.h"
#include "store/database.h"
#include "core/texts.h"

namespace {

const QDate kBuilt(2024, 5, 6);

std::pair<QDate, QDate> lastMonth(Database& db) {
    const QDate end = texts::fromEdDate(db.scalar(QStringLiteral("SELECT max(day) FROM salary")).toString());
    const QDate first(end.year(), end.month(), 1);
    return {first.addMonths(-1), first.addDays(-1)};
}

// The list on the screen as the page hands it to the slips.
settle::PaySlipRequest requestOf(const settle::Settlement& s, const QDate& first, const QDate& last) {
    settle::PaySlipRequest r = settle::paySlipRequestOf(s, first, last);
    if (r.workerIds.size() < 400) qFatal("the benchmark database should have about 500 workers");
    return r;
}

double timedTwice(const std::function<void()>& action) {
    action();
    return timeIt(action);
}

double slipFiles(const QString& path, report::SlipFormat format) {
    Database db(path);
    db.open();
    const auto [first, last] = lastMonth(db);
    const settle::PaySlipRequest request =
        requestOf(settle::loadSettlement(db, allWorkersNode(), first, last), first, last);
    QTemporaryDir dir;
    return timedTwice([&] {
        const report::PaySlipData data = report::loadPaySlipData(db, request, kBuilt);
        const QStringList names = report::slipFileNames(data, report::slipSuffix(format));
        const QString failed = report::writeSlipFiles(data, format, dir.path(), names, {});
        if (!failed.isEmpty()) qFatal("%s", qPrintable(failed));
    });
}

// The window open with its first chart painted; with everyTab, also each other tab clicked and painted.
double charts(const QString& path, bool tenYears, bool everyTab = false) {
    auto db = openBenchDatabase(path);
    const auto [first, last] = lastMonth(*db);
    const QDate from = tenYears ? last.addYears(-10).addDays(1) : first;
    return timedTwice([&, last = last] {
        ChartsDialog dialog(*db, {allWorkersNode(), {}, from, last}, kAllWorkersCaption, 0, QString());
        dialog.resize(1024, 768);
        dialog.show();
        dialog.grab();
        for (int i = 1; everyTab && i < dialog.tabs()->count(); ++i) {
            dialog.tabs()->setCurrentIndex(i);
            dialog.grab();
        }
    });
}

BenchRegistrar slipsClick("slips: 工资条, click to page 1, month", [](const QString& path) {
    Database db(path);
    db.open();
    const auto [first, last] = lastMonth(db);
    const settle::PaySlipRequest request =
        requestOf(settle::loadSettlement(db, allWorkersNode(), first, last), first, last);
    return timedTwice([&] {
        const report::Document doc = report::buildPaySlips(
            report::loadPaySlipData(db, request, kBuilt, settle::WorkLines::Left));
        report::renderPage(doc, 0, report::kUnitsPerInch);
    });
});

BenchRegistrar paySheetJpeg("slips: pay sheet JPEG, all pages, month", [](const QString& path) {
    Database db(path);
    db.open();
    const auto [first, last] = lastMonth(db);
    report::fillPaySheetTable(db, settle::loadSettlement(db, allWorkersNode(), first, last).rows);
    QTemporaryDir dir;
    return timedTwice([&] {
        const report::Document doc =
            report::buildPaySheet(report::readPaySheetTable(db, first, last, kBuilt));
        report::writeJpeg(doc, dir.filePath(QStringLiteral("a.jpg")));
    });
});

BenchRegistrar filesPng("slips: 每人一张 PNG, month",
                        [](const QString& path) { return slipFiles(path, report::SlipFormat::Png); });
BenchRegistrar filesJpeg("slips: 每人一张 JPEG, month",
                         [](const QString& path) { return slipFiles(path, report::SlipFormat::Jpeg); });
BenchRegistrar filesPdf("slips: 每人一张 PDF, month",
                        [](const QString& path) { return slipFiles(path, report::SlipFormat::Pdf); });

BenchRegistrar chartsMonth(
    "slips: charts window, month", [](const QString& path) { return charts(path, false); }, true);
BenchRegistrar chartsTen(
    "slips: charts window, ten years", [](const QString& path) { return charts(path, true); }, true);
BenchRegistrar chartsMonthAll(
    "slips: charts window, every tab, month", [](const QString& path) { return charts(path, false, true); },
    true);
BenchRegistrar chartsTenAll(
    "slips: charts window, every tab, ten years",
    [](const QString& path) { return charts(path, true, true); }, true);

}  // namespace

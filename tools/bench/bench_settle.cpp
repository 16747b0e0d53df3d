// The settlement list and the personal detail over the last month, year and ten years of the data, beside
// the bare scan of the same wage rows. Each action runs once untimed first, so all of them are timed with
// the same warm file cache.
#include <QApplication>
#include <QDateEdit>

#include <algorithm>
#include <vector>

#include "app/main_window.h"
#include "bench.h"
#include "settle/settle_page.h"
#include "settle/settlement.h"
#include "store/database.h"
#include "store/file/file_health_check.h"
#include "store/payroll_file.h"
#include "core/texts.h"

namespace {

enum class Span { Month, Year, TenYears };

// The period of that length that ends on the last day of the data (a month: the last whole month).
std::pair<QDate, QDate> period(Database& db, Span span) {
    const QDate last = texts::fromEdDate(db.scalar(QStringLiteral("SELECT max(day) FROM salary")).toString());
    switch (span) {
        case Span::Month: {
            const QDate first(last.year(), last.month(), 1);
            return {first.addMonths(-1), first.addDays(-1)};
        }
        case Span::Year:
            return {last.addYears(-1).addDays(1), last};
        case Span::TenYears:
            break;
    }
    return {last.addYears(-10).addDays(1), last};
}

// The median of several timed runs after an untimed one: the machine is shared, and one run of a few
// milliseconds says little.
double warmTimed(const std::function<void()>& action) {
    action();
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) times.push_back(timeIt(action));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double settlement(const QString& path, Span span) {
    std::unique_ptr<Database> opened = openBenchDatabase(path);
    Database& db = *opened;
    const auto [first, last] = period(db, span);
    int rows = 0;
    const double t =
        warmTimed([&] { rows = int(settle::loadSettlement(db, allWorkersNode(), first, last).rows.size()); });
    if (rows == 0) qFatal("no workers in the benchmark database");
    return t;
}

double bareScan(const QString& path, Span span) {
    Database db(path);
    db.open();
    const auto [first, last] = period(db, span);
    return warmTimed([&] {
        Query q = db.query(QStringLiteral("SELECT count(*), sum(worknum), sum(salary_day) FROM salary"
                                          " WHERE day BETWEEN ? AND ?"),
                           {texts::edDate(first), texts::edDate(last)});
        q.next();
    });
}

double pageLoad(const QString& path, Span span) {
    MainWindow w(path);
    w.show();
    SettlePage* page = w.findChild<SettlePage*>();
    const auto [first, last] = period(w.db(), span);
    page->setInitialRange(first, last);
    page->enter();
    QApplication::processEvents();
    // The page's own time, not the time it shares the processor with the background file check.
    w.file().healthCheck().stop();
    return warmTimed([&] {
        page->reloadSettlement();
        QApplication::processEvents();
    });
}

BenchRegistrar month(
    "settle: sums, month, 全部工种", [](const QString& db) { return settlement(db, Span::Month); }, true);
BenchRegistrar year(
    "settle: sums, year, 全部工种", [](const QString& db) { return settlement(db, Span::Year); }, true);
BenchRegistrar ten(
    "settle: sums, ten years, 全部工种", [](const QString& db) { return settlement(db, Span::TenYears); },
    true);
BenchRegistrar scanMonth("settle: bare scan, month",
                         [](const QString& db) { return bareScan(db, Span::Month); });
BenchRegistrar scanYear("settle: bare scan, year",
                        [](const QString& db) { return bareScan(db, Span::Year); });
BenchRegistrar scanTen("settle: bare scan, ten years",
                       [](const QString& db) { return bareScan(db, Span::TenYears); });
BenchRegistrar pageMonth("settle: page load with list, month",
                         [](const QString& db) { return pageLoad(db, Span::Month); });
BenchRegistrar pageTen("settle: page load with list, ten years",
                       [](const QString& db) { return pageLoad(db, Span::TenYears); });

BenchRegistrar detail("settle: personal detail, one worker, year", [](const QString& path) {
    Database db(path);
    db.open();
    const auto [first, last] = period(db, Span::Year);
    const int id =
        db.scalar(QStringLiteral("SELECT id FROM worker ORDER BY rowid LIMIT 1 OFFSET 250")).toInt();
    int rows = 0;
    const double t = warmTimed([&] { rows = int(settle::loadPersonalDetail(db, id, first, last).size()); });
    if (rows == 0) qFatal("the benchmark worker has no lines");
    return t;
});

}  // namespace

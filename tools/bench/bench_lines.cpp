// Work lines: a day of three lines for every worker loaded, entered and saved, beside the same cases of
// a day without lines (bench_daily.cpp); the 工序产量 sheet of a month beside a bare read of its lines.
#include <QApplication>
#include <QHash>

#include "app/main_window.h"
#include "bench.h"
#include "daily/daily_page.h"
#include "daily/day_document.h"
#include "settle/settlement.h"
#include "staff/price_list.h"
#include "store/database.h"

namespace {

// Not the day the cases without lines use: a server keeps what each run saved there.
const QDate kDay(2026, 12, 9);

// Three lines for every worker of the roster, quantities set by `seed`.
void typeLines(DayDocument& day, int seed) {
    DaySheet& sheet = day.sheet();
    const PriceList& prices = day.priceList();
    const int items = int(prices.items().size());
    for (int k = 0; k < sheet.workerNum(); ++k) {
        WorkLines lines;
        for (int n = 0; n < 3; ++n) {
            const PriceItem& item = prices.items()[(k + n * 2) % items];
            const double quantity = 50 + (k * 7 + n * 13 + seed) % 200;
            const Amount price = day.priceToday(item.pid);
            lines.push_back({item.pid, quantity, price, lineAmount(quantity, price)});
        }
        sheet.setLines(k, lines);
    }
}

// The copy's kDay made a day of three lines for every worker, untimed.
void makeLinesDay(Database& db, int seed) {
    DayDocument day(db);
    day.load(kDay);
    typeLines(day, seed);
    day.save();
}

BenchRegistrar loadLines(
    "lines: day load, 3 lines for every worker",
    [](const QString& location) {
        const auto db = openBenchDatabase(location);
        makeLinesDay(*db, 0);
        DayDocument day(*db);
        day.load(kDay.addDays(-1));
        return timeIt([&] { day.load(kDay); });
    },
    true);

BenchRegistrar enterLines("lines: enter the page, 3 lines for every worker", [](const QString& location) {
    {
        const auto db = openBenchDatabase(location);
        makeLinesDay(*db, 0);
    }
    MainWindow w(onDisk(location));
    w.findChild<DailyPage*>()->setInitialDate(QDateTime(kDay, QTime(10, 0)));
    w.show();
    QApplication::processEvents();
    return timeIt([&] {
        w.showDailyPage();
        QApplication::processEvents();
    });
});

// Every worker's three lines written anew, as the full-day save writes every worker's one row.
// `warmed`: the session saved a day of lines before, untimed, as in the full-day save of that name.
double saveLinesDay(const QString& location, QHash<QString, int>& runs, bool warmed) {
    const int run = ++runs[location];
    const auto db = openBenchDatabase(location);
    if (warmed) {
        DayDocument before(*db);
        before.load(kDay.addDays(-2));
        typeLines(before, run * 31);
        before.save();
    }
    DayDocument day(*db);
    day.load(kDay);
    typeLines(day, run * 31);
    return timeIt([&] { day.save(); });
}

BenchRegistrar saveLines(
    "lines: save a full day, 3 lines for every worker",
    [](const QString& location) {
        static QHash<QString, int> runs;
        return saveLinesDay(location, runs, false);
    },
    true);

BenchRegistrar saveLinesWarmed(
    "lines: save a full day, 3 lines for every worker, second of the session",
    [](const QString& location) {
        static QHash<QString, int> runs;
        return saveLinesDay(location, runs, true);
    },
    true);

QVector<int> allWorkers(Database& db) {
    QVector<int> ids;
    Query q = db.query(QStringLiteral("SELECT id FROM worker ORDER BY rowid"));
    while (q.next()) ids.push_back(q.integer(0));
    return ids;
}

BenchRegistrar itemOutput(
    "lines: 工序产量 of a month",
    [](const QString& location) {
        const auto db = openBenchDatabase(location);
        const QVector<int> ids = allWorkers(*db);
        return timeIt([&] { settle::loadItemOutput(*db, ids, QDate(2026, 11, 1), QDate(2026, 11, 30)); });
    },
    true);

BenchRegistrar bareScan(
    "lines: bare read of a month's lines",
    [](const QString& location) {
        const auto db = openBenchDatabase(location);
        return timeIt([&] {
            Query q = db->query(QStringLiteral("SELECT pid, id, quantity, amount FROM work_line"
                                               " WHERE day >= ? AND day <= ?"),
                                {QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30")});
            double sum = 0;
            while (q.next()) sum += q.number(3);
            return sum;
        });
    },
    true);

}  // namespace

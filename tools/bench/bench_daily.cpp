// The daily entry page on a full roster: entering it, the day load alone, a change of date, saving a day.
#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include "app/main_window.h"
#include "bench.h"
#include "daily/daily_page.h"
#include "daily/day_document.h"
#include "store/change_log.h"
#include "store/database.h"

namespace {

const QDateTime kDay(QDate(2026, 12, 10), QTime(10, 0));

// The main window on the staff page, the daily page's picker on kDay.
struct Ready {
    MainWindow w;
    // A server's address opens the server, as the cases marked for it expect.
    explicit Ready(const QString& db) : w(benchLocation(db)) {
        w.findChild<DailyPage*>()->setInitialDate(kDay);
        w.show();
        QApplication::processEvents();
    }
    DailyPage& page() { return *w.findChild<DailyPage*>(); }
};

BenchRegistrar enter("daily: enter the page (load, tree, list, total)", [](const QString& db) {
    Ready r(db);
    return timeIt([&] {
        r.w.showDailyPage();
        QApplication::processEvents();
    });
});

BenchRegistrar load(
    "daily: day load (loadDay)",
    [](const QString& db) {
        Ready r(db);
        // A day before, untimed: a server's new session first fills its caches of the tables and
        // statements, which the bookkeeper pays once per start, not per day.
        DayDocument day(r.w.db());
        day.load(kDay.date().addDays(-1));
        return timeIt([&] { day.load(kDay.date()); });
    },
    true);

BenchRegistrar changeDate("daily: change of date", [](const QString& db) {
    Ready r(db);
    r.w.showDailyPage();
    QApplication::processEvents();
    int step = -1;
    return timeIt([&] {
        r.page().stepDay(step);
        step = -step;
        QApplication::processEvents();
    });
});

// The day on file holds a row for nearly every worker; the bookkeeper changed one workload.
BenchRegistrar saveOne("daily: save a day with one row changed", [](const QString& db) {
    Ready r(db);
    r.w.showDailyPage();
    QApplication::processEvents();
    DayDocument day(r.w.db());
    day.load(kDay.date());
    DaySheet& sheet = day.sheet();
    sheet.commit(7, {sheet.shown(7).unt, sheet.shown(7).salaryUnt, QStringLiteral("33"), QString()});
    return timeIt([&] { day.save(); });
});

// Every worker of the roster gets a new row of `day`: the most a save can write. The server keeps what
// the last run there saved, by this program or an earlier one, so the workloads typed are the other of
// two sets than the one the day holds.
void typeFullDay(DayDocument& doc, const QDate& day) {
    doc.load(day);
    DaySheet& sheet = doc.sheet();
    const int offset = sheet.day(0).workload == Amount(51) ? 0 : 50;
    for (int k = 0; k < sheet.workerNum(); ++k)
        sheet.commit(k, {QStringLiteral("计件"), QStringLiteral("1.5"), QString::number(k % 40 + 1 + offset),
                         QString()});
}

// The full-day save, timed.
// `warmed`: the session saved a full day before, untimed, as the bookkeeper's program has by its second
// save: a server's new session first fills its caches of the tables, statements and the log's stamp,
// which is paid once per start, not per day.
double saveFullDay(const QString& db, bool warmed) {
    Ready r(db);
    r.w.showDailyPage();
    QApplication::processEvents();
    if (warmed) {
        DayDocument before(r.w.db());
        typeFullDay(before, kDay.date().addDays(-2));
        before.save();
    }
    DayDocument day(r.w.db());
    typeFullDay(day, kDay.date());
    return timeIt([&] { day.save(); });
}

// The same save with the change log's write left out: what the log costs the save.
double saveFullDayUnlogged(const QString& db, bool warmed) {
    changelog::skipWritesForBenchmark(true);
    const double seconds = saveFullDay(db, warmed);
    changelog::skipWritesForBenchmark(false);
    return seconds;
}

BenchRegistrar save(
    "daily: save a full day (every worker)",
    [](const QString& db) {
        return saveFullDay(db, false);
    },
    true);

BenchRegistrar saveUnlogged(
    "daily: save a full day, change log left out",
    [](const QString& db) {
        return saveFullDayUnlogged(db, false);
    },
    true);

BenchRegistrar saveWarmed(
    "daily: save a full day, second of the session",
    [](const QString& db) {
        return saveFullDay(db, true);
    },
    true);

BenchRegistrar saveWarmedUnlogged(
    "daily: save a full day, second of the session, change log left out",
    [](const QString& db) {
        return saveFullDayUnlogged(db, true);
    },
    true);

// 操作日志 filtered by one worker, as the window lists it (its first thousand rows).
BenchRegistrar logByWorker(
    "log: filter by worker",
    [](const QString& db) {
        const auto opened = openBenchDatabase(db);
        const int worker = opened->scalar(QStringLiteral("SELECT max(id) FROM worker")).toInt();
        return timeIt([&] { changelog::read(*opened, {{}, {}, worker, {}}, 1001); });
    },
    true);

// What the save asks of the file before it writes a full day: each worker's usual over his last days.
BenchRegistrar unusual("daily: check a full day for unusual rows", [](const QString& db) {
    Ready r(db);
    DayDocument day(r.w.db());
    day.load(kDay.date());
    DaySheet& sheet = day.sheet();
    for (int k = 0; k < sheet.workerNum(); ++k)
        sheet.commit(k,
                     {QStringLiteral("计件"), QStringLiteral("1.5"), QString::number(k % 40 + 7), QString()});
    return timeIt([&] { day.unusualLines(); });
});

}  // namespace

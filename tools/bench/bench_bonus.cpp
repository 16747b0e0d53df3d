// Rewards and penalties on the daily entry page with the whole roster: adding a penalty for every worker
// through the dialog, and reading the list for all of them and for one.
#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include <fcntl.h>
#include <unistd.h>

#include "app/main_window.h"
#include "bench.h"
#include "bonus/reward_dialog.h"
#include "bonus/reward_list.h"
#include "bonus/reward_panel.h"
#include "bonus/reward_records.h"
#include "daily/daily_page.h"
#include "daily/day_document.h"
#include "daily/day_list.h"

namespace {

const QDateTime kDay(QDate(2026, 12, 10), QTime(10, 0));

// The daily entry page shown on kDay with the first `rows` rows of the day list selected.
struct Ready {
    MainWindow w;
    explicit Ready(const QString& db, int rows) : w(onDisk(db)) {
        w.findChild<DailyPage*>()->setInitialDate(kDay);
        w.show();
        QApplication::processEvents();
        w.showDailyPage();
        QApplication::processEvents();
        DayList* days = control<DayList>(&w, "lv2");
        if (rows == 0) return;
        if (rows >= days->rowCount()) {
            days->selectAll();
        } else {
            for (int r = 0; r < rows; ++r)
                days->selectionModel()->select(days->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QApplication::processEvents();
    }
    RewardPanel& panel() { return *control<RewardPanel>(&w, "pnlJK"); }
};

// 确定 in the dialog: the records written in one transaction, then the list read again.
BenchRegistrar addForAll("bonus: add a penalty for 500 selected workers", [](const QString& db) {
    Ready r(db, 500);
    r.panel().addPenalty();
    RewardDialog* dialog = r.panel().dialog();
    control<QLineEdit>(dialog, "edtMoney")->setText(QStringLiteral("50"));
    control<QLineEdit>(dialog, "edtExpn")->setText(QStringLiteral("迟到"));
    const double seconds = timeIt([&] { dialog->store(); });
    if (dialog->isVisible() || control<RewardList>(&r.panel(), "lv1")->rowCount() == 0)
        qFatal("the penalty was not stored");
    return seconds;
});

BenchRegistrar reloadAll("bonus: reload the list, 500 selected", [](const QString& db) {
    Ready r(db, 500);
    return timeIt([&] {
        r.panel().reload();
        QApplication::processEvents();
    });
});

BenchRegistrar reloadOne("bonus: reload the list, 1 selected", [](const QString& db) {
    Ready r(db, 1);
    return timeIt([&] {
        r.panel().reload();
        QApplication::processEvents();
    });
});

// The parts of the two above: the records read for every worker, and the 500 records written, each
// without the list on screen.
BenchRegistrar readAll("bonus: read the records of 500 workers (no list)", [](const QString& db) {
    Ready r(db, 500);
    DayDocument day(r.w.db());
    day.load(kDay.date());
    const DaySheet& sheet = day.sheet();
    QVector<rewards::Worker> workers;
    for (int k = 0; k < sheet.workerNum(); ++k) workers.push_back({sheet.workerId(k), sheet.workerName(k)});
    return timeIt([&] {
        if (rewards::loadRecords(r.w.db(), workers).isEmpty()) qFatal("no records read");
    });
});

BenchRegistrar writeAll("bonus: write 500 penalties (no list)", [](const QString& db) {
    Ready r(db, 0);
    QVector<int> ids;
    DayDocument day(r.w.db());
    day.load(kDay.date());
    for (int id : day.sheet().workerIds()) ids.push_back(id);
    return timeIt([&] {
        rewards::addRecords(r.w.db(), ids, rewards::Kind::Penalty, 50.0,
                            QStringLiteral("2026-12-10"), QStringLiteral("迟到"));
    });
});

}  // namespace

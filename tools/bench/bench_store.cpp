// Opening the file, the whole-file check after start-up, saves while it runs, and the id of a new worker.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include "bench.h"
#include "staff/workers.h"
#include "store/database.h"
#include "store/file/file_check.h"
#include "store/file/file_health_check.h"
#include "store/payroll_file.h"

namespace {

// Counts the check's finished signals.
struct Finished {
    explicit Finished(FileHealthCheck* check) {
        QObject::connect(check, &FileHealthCheck::finished, [this] { ++count; });
    }
    int count = 0;
};

// Runs the event loop until the check has reported; returns false when it never did.
bool waitForCheck(const FileHealthCheck&, Finished& finished) {
    QDeadlineTimer deadline(120000);
    while (finished.count == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return finished.count > 0;
}

// One day's save as the day sheet writes it: the day's rows replaced, one per worker.
void saveOneDay(Database& db) {
    db.transaction([&] {
        db.exec(QStringLiteral("DELETE FROM salary WHERE day = '2031-01-02'"));
        Statement insert = db.prepare(
            QStringLiteral("INSERT INTO salary VALUES (20310102, ?, '件', 2.5, 4, 10, '2031-01-02')"));
        for (int id = 1; id <= 500; ++id) insert.run({id});
    });
}

BenchRegistrar openWithCheck("store: open (start-up checks), check started", [](const QString& path) {
    PayrollFile file(path);
    file.setCheckDelay(0);
    const double seconds = timeIt([&] { file.open(); });
    // Let the check end before the file's folder goes.
    auto* check = file.findChild<FileHealthCheck*>();
    Finished finished(check);
    waitForCheck(*check, finished);
    return seconds;
});

BenchRegistrar wholeCheck("store: whole-file check in the background", [](const QString& path) {
    Database db(path);
    db.open();
    FileHealthCheck check;
    Finished finished(&check);
    return timeIt([&] {
        check.start(path);
        if (!waitForCheck(check, finished)) qFatal("the check never finished");
    });
});

BenchRegistrar fileCheck("store: file check of a restore candidate", [](const QString& path) {
    return timeIt([&] {
        if (!filecheck::problem(path).isEmpty()) qFatal("the file was refused");
    });
});

BenchRegistrar saveAlone("store: save a day of 500 rows, no check", [](const QString& path) {
    Database db(path);
    db.open();
    return timeIt([&] { saveOneDay(db); });
});

BenchRegistrar saveDuringCheck("store: save a day of 500 rows during the check", [](const QString& path) {
    PayrollFile file(path);
    file.setCheckDelay(0);
    file.open();
    auto* check = file.findChild<FileHealthCheck*>();
    Finished finished(check);
    if (!check->isRunning()) qFatal("the check ended before the save");
    const double seconds = timeIt([&] { saveOneDay(file.db()); });
    if (!check->isRunning()) qWarning("the check ended during the save");
    waitForCheck(*check, finished);
    return seconds;
});

BenchRegistrar newWorkerId("store: id of a new worker", [](const QString& path) {
    Database db(path);
    db.open();
    return timeIt([&] { unusedWorkerId(db); });
});

}  // namespace

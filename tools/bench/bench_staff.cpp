// Start-up and the staff list.
#include <QApplication>

#include "app/main_window.h"
#include "bench.h"
#include "staff/staff_page.h"

namespace {

// Building, showing and destroying the window all fall inside the timed lambda.
BenchRegistrar startup("startup: main window until the staff page shows", [](const QString& db) {
    return timeIt([&] {
        MainWindow w(db);
        w.show();
        QApplication::processEvents();
    });
});

// The window is built and shown before the clock starts, so the time covers the reload and its
// events.
BenchRegistrar loadWorker("staff: reload", [](const QString& db) {
    MainWindow w(db);
    w.show();
    QApplication::processEvents();
    return timeIt([&] {
        w.findChild<StaffPage*>()->reload();
        QApplication::processEvents();
    });
});

}  // namespace

// payroll-shot-main DB OUT.png [--ungrouped] [--select N] [--width W --height H]
// Renders the main window on the staff page over a copy of DB.
#include <QApplication>

#include "app/main_window.h"
#include "shot_support.h"
#include "staff/staff_list.h"
#include "staff/staff_page.h"

int main(int argc, char* argv[]) {
    ShotSession session(argc, argv);
    if (!session.ready()) return 2;
    const QStringList& args = session.args();
    const QString copy = session.dbCopy();
    MainWindow w(copy);
    int width = 916, height = 604;
    // Runs to the last argument because --ungrouped takes no value; options with a value check for
    // one themselves. --ungrouped and --select act as they are read, so their order matters.
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--ungrouped")) w.findChild<StaffPage*>()->toggleGrouping();
        if (args[i] == QLatin1String("--select") && i + 1 < args.size()) {
            const int n = args[++i].toInt();
            // Steps by three and wraps round: with 10 workers, N = 5 selects 0, 3, 6, 9 and 2. If
            // the count divides by 3, indexes repeat and fewer are selected. Testing k against the
            // count also keeps an empty list from reaching the % by zero.
            for (int k = 0; k < n && k < w.findChild<StaffPage*>()->workerCount(); ++k)
                w.findChild<StaffPage*>()
                    ->staffList()
                    ->workerItem(k * 3 % w.findChild<StaffPage*>()->workerCount())
                    ->setSelected(true);
        }
        if (args[i] == QLatin1String("--width") && i + 1 < args.size()) width = args[++i].toInt();
        if (args[i] == QLatin1String("--height") && i + 1 < args.size()) height = args[++i].toInt();
    }
    w.resize(width, height);
    w.show();
    QApplication::processEvents();
    return grabShot(&w).save(args[1]) ? 0 : 1;
}

// payroll-shot-settle DB OUT.png [--from YYYY-MM-DD --to YYYY-MM-DD] [--node CAPTION] [--row N]
//                     [--width W --height H]
// Renders the main window on the settlement page over a copy of DB, with the list's row N selected
// (default 2) so the personal detail shows. Without --from/--to the period is the last month of the data.
#include <QApplication>
#include <QTreeWidget>

#include "app/main_window.h"
#include "settle/report_list.h"
#include "settle/settle_page.h"
#include "shot_support.h"
#include "store/database.h"
#include "core/texts.h"
#include "ui/job_type_tree.h"

int main(int argc, char* argv[]) {
    ShotSession session(argc, argv);
    if (!session.ready()) return 2;
    const QStringList& args = session.args();
    const QString copy = session.dbCopy();
    MainWindow w(copy);
    QDate last = texts::fromEdDate(w.db().scalar(QStringLiteral("SELECT max(day) FROM salary")).toString());
    if (!last.isValid()) last = QDate::currentDate();
    QDate first = last.addMonths(-1).addDays(1);
    QString node;
    int row = 2, width = 916, height = 604;
    for (int i = 2; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--from"))
            first = texts::fromEdDate(args[++i]);
        else if (args[i] == QLatin1String("--to"))
            last = texts::fromEdDate(args[++i]);
        else if (args[i] == QLatin1String("--node"))
            node = args[++i];
        else if (args[i] == QLatin1String("--row"))
            row = args[++i].toInt();
        else if (args[i] == QLatin1String("--width"))
            width = args[++i].toInt();
        else if (args[i] == QLatin1String("--height"))
            height = args[++i].toInt();
    }
    SettlePage* page = w.findChild<SettlePage*>();
    page->setInitialRange(first, last);
    w.resize(width, height);
    w.show();
    QApplication::processEvents();
    w.showSettlePage();
    if (!node.isEmpty()) {
        auto* tree = control<JobTypeTree>(&w, "tv2");
        const auto found = tree->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) tree->setCurrentItem(found.last());
    }
    control<ReportList>(&w, "lv3")->selectOnly(row);
    QApplication::processEvents();
    return grabShot(&w).save(args[1]) ? 0 : 1;
}

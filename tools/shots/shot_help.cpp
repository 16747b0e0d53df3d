// payroll-shot-help HELP.chm OUT.png [--page daily.html] [--width W --height H]
// Renders the help window on a page of the help file.
#include <QApplication>
#include <QTreeWidget>

#include "maint/help_window.h"
#include "ui/app_setup.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication(app);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() < 2) return 2;
    QString page;
    int width = 920, height = 660;
    for (int i = 2; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--page")) page = args[++i];
        if (args[i] == QLatin1String("--width")) width = args[++i].toInt();
        if (args[i] == QLatin1String("--height")) height = args[++i].toInt();
    }
    HelpWindow* w = showHelp(nullptr, args[0]);
    if (!w) return 1;
    w->resize(width, height);
    if (!page.isEmpty()) w->showPage(page);
    QApplication::processEvents();
    return w->grab().save(args[1]) ? 0 : 1;
}

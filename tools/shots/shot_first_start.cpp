// payroll-shot-first_start OUTDIR TABLE.xlsx
// Renders the first start on a new, empty file: the staff, day and settlement pages with their guide
// (first_staff.png, first_daily.png, first_settle.png), and 导入员工 with TABLE.xlsx read (import.png).
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "shot_support.h"
#include "staff/roster_import_dialog.h"
#include "staff/table_file.h"
#include "ui/app_setup.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication(app);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() < 2) return 2;
    const QDir out(args[0]);
    QTemporaryDir dir;
    MainWindow w(dir.filePath(QStringLiteral("db.mdb")));
    w.resize(916, 604);
    w.show();
    bool saved = saveShot(&w, out.filePath(QStringLiteral("first_staff.png")));
    w.showDailyPage();
    saved = saveShot(&w, out.filePath(QStringLiteral("first_daily.png"))) && saved;
    w.showSettlePage();
    saved = saveShot(&w, out.filePath(QStringLiteral("first_settle.png"))) && saved;
    w.showStaffPage();
    auto* dialog = control<RosterImportDialog>(&w, "FormImport");
    dialog->openDialog();
    dialog->showTable(readTableFile(args[1]));
    return saveShot(dialog, out.filePath(QStringLiteral("import.png"))) && saved ? 0 : 1;
}

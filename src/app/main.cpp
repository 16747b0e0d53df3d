#include <QApplication>
#include <QIcon>

#include <csignal>
#include <optional>

#include "app/connection_dialog.h"
#include "app/main_window.h"
#include "app/term_signal.h"
#include "app_version.h"
#include "store/data_location.h"
#include "store/engine.h"
#include "store/location.h"
#include "ui/app_setup.h"
#include "ui/prompts.h"

namespace {

// The same pictures the desktop menu shows (packaging/icons).
QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/varelt-payroll-%1.png").arg(size));
    return icon;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Where a limit on file size is set, a write past it must fail like a full disk, with the program's
    // message and the file left as it was, rather than end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    setupApplication(app);
    QApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));
    QApplication::setWindowIcon(appIcon());
    // Lets the desktop match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("varelt-payroll"));
    // The embedded file is the default; --database or the last 连接设置 may name another file or a server.
    QString problem;
    const Location location =
        connection::startLocation(QApplication::arguments(), data_location::databasePath(), &problem);
    // On a file, a lock that tells a second copy of the program that this one writes there; held until
    // the program ends.
    const StartClaim claim = location.engine()->claimAtStart();
    bool openElsewhere = false;
    if (!claim.secondCopyQuestion.isEmpty()) {
        if (Prompts::question(nullptr, claim.secondCopyQuestion, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
            return 0;
        openElsewhere = true;
    }
    MainWindow window(location, nullptr, openElsewhere);
    closeOnTermSignal(window);
    window.show();
    if (!problem.isEmpty()) Prompts::error(&window, problem);
    return QApplication::exec();
}

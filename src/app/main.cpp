#include <QApplication>
#include <QIcon>

#include <csignal>
#include <optional>

#include "app/connection_dialog.h"
#include "app/main_window.h"
#include "app/term_signal.h"
#include "app_version.h"
#include "store/data_location.h"
#include "store/file/instance_lock.h"
#include "store/file/leftovers.h"
#include "store/server_address.h"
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
    const QString location =
        connection::startLocation(QApplication::arguments(), data_location::databasePath(), &problem);
    // The lock and the leftovers of a cut-off restore belong to the embedded file: on a server the
    // clerks' transactions take turns by themselves.
    std::optional<InstanceLock> lock;
    bool openElsewhere = false;
    if (!ServerAddress::fromUrl(location)) {
        // Held until the program ends; the system lets go of it however the program ends.
        lock.emplace(location);
        if (lock->state() == InstanceLock::State::HeldByOther) {
            if (Prompts::question(nullptr, InstanceLock::secondCopyQuestion(location),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return 0;
            openElsewhere = true;
        } else if (lock->state() == InstanceLock::State::Held) {
            // Only the one copy that holds the lock may be sure no restore or compaction is running.
            leftovers::removeInterruptedWork(location);
        }
    }
    MainWindow window(location, nullptr, openElsewhere);
    closeOnTermSignal(window);
    window.show();
    if (!problem.isEmpty()) Prompts::error(&window, problem);
    return QApplication::exec();
}

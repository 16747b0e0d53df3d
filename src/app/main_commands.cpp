#include <QDateEdit>
#include <QProgressBar>
#include <QToolButton>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QUuid>

#include "app/connection_dialog.h"
#include "app/main_window.h"
#include "daily/daily_page.h"
#include "maint/auto_backup.h"
#include "maint/demo_data.h"
#include "maint/change_log_window.h"
#include "maint/maintenance_commands.h"
#include "reports/detail_sheet.h"
#include "reports/pay_sheet.h"
#include "reports/sheet_layout.h"
#include "reports/preview.h"
#include "reports/slip_commands.h"
#include "settle/settle_page.h"
#include "core/clock.h"
#include "store/data_location.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "ui/busy.h"
#include "ui/command.h"
#include "ui/prompts.h"

// The commands the main window composes from several parts: the two sheets (settlement page and the
// report layer) and the file maintenance of the top bar.

void MainWindow::createCommands() {
    connect(settlePage_, &SettlePage::paySheetRequested, this, &MainWindow::showPaySheet);
    connect(settlePage_, &SettlePage::detailSheetRequested, this, &MainWindow::showDetailSheet);
    connect(settlePage_, &SettlePage::itemOutputRequested, this, &MainWindow::showItemOutputSheet);
    connect(settlePage_, &SettlePage::paySlipsRequested, this, [this](const settle::PaySlipRequest& request) {
        runCommand(this, [&] { report::showPaySlips(this, file_->db(), request, AppClock::today()); });
    });
    connect(settlePage_, &SettlePage::slipFilesRequested, this,
            [this](const settle::PaySlipRequest& request, int format) {
                runCommand(this, [&] {
                    report::writeSlipFilesCommand(this, file_->db(), request, report::SlipFormat(format),
                                                  AppClock::today(), progressBar_);
                });
            });

    // A restore asks about the unsaved day before the file is replaced: Yes saves into the file being
    // replaced, No drops the day, Cancel keeps everything as it is.
    maintenance_ = new MaintenanceCommands(*file_, this, [this] { return mayLeaveCurrentPage(); });
    connect(backupButton_, &QToolButton::clicked, maintenance_, &MaintenanceCommands::backup);
    connect(restoreButton_, &QToolButton::clicked, maintenance_, &MaintenanceCommands::restore);
    connect(compactButton_, &QToolButton::clicked, maintenance_, &MaintenanceCommands::compact);
    changeLogWindow_ = new ChangeLogWindow(*this, this);
    connect(logButton_, &QToolButton::clicked, changeLogWindow_, &ChangeLogWindow::openWindow);
    // The day was settled before the replacement, so the staff page shows without a second question.
    connect(maintenance_, &MaintenanceCommands::restored, this, &MainWindow::showStaffPage);

    // A server's storage is the administrator's: the program neither compacts it nor reads it for damage.
    compactButton_->setVisible(file_->db().engine().offersCompaction());
    // A window that may not write (another window has the file open) never replaces it.
    connect(file_.get(), &PayrollFile::fileReplaced, this, [this] {
        compactButton_->setEnabled(file_->db().isWritable());
        restoreButton_->setEnabled(file_->db().isWritable());
    });

    connect(file_.get(), &PayrollFile::damageFound, this,
            [this](const QString& description) { Prompts::error(this, description); });
}

void MainWindow::keepAutomaticBackup(bool atExit) {
    // A server is copied by its administrator's nightly dump, not at every clerk's exit; a window that
    // may not write leaves the copies to the one that writes.
    if (!file_->db().engine().keepsAutomaticBackups() || !file_->db().isOpen() || !file_->db().isWritable()) return;
    BusyCursor busy;
    const QString said = autobackup::run(maintenance_->model(), file_->path(),
                                         atExit ? autobackup::Occasion::Exit : autobackup::Occasion::Start);
    // The window that could say why an exit's copy failed is closing: the next start on the same file
    // says it instead.
    QSettings settings;
    const QString key = QStringLiteral("autobackup/failedAtExit");
    if (atExit) {
        if (said.isEmpty())
            settings.remove(key);
        else
            settings.setValue(key, QStringList{file_->path(), said});
        if (!said.isEmpty()) setStatusText(said);
        return;
    }
    const QStringList earlier = settings.value(key).toStringList();
    settings.remove(key);
    QStringList shown;
    if (earlier.size() == 2 && earlier[0] == file_->path()) shown << QStringLiteral("上次退出时") + earlier[1];
    if (!said.isEmpty()) shown << said;
    if (!shown.isEmpty()) setStatusText(shown.join(QLatin1Char(' ')));
}

void MainWindow::chooseConnection() {
    ConnectionDialog dialog(file_->db().engine().locationText(), data_location::databasePath(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString location = dialog.location();
    connection::saveLocation(location);
    if (Prompts::question(this, QStringLiteral("新的连接设置已保存，下次启动时使用。现在就重新启动程序吗？"),
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The day on screen is settled the way closing the window settles it; a refused close starts nothing.
    if (!close()) return;
    QProcess::startDetached(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--database"), location});
}

void MainWindow::openDemoCopy() {
    // A folder of its own in the temporary folder: the user's file and its folder are never touched,
    // and the demo goes with the window that shows it.
    const QString folder = QDir(QDir::tempPath())
                               .filePath(QStringLiteral("varelt-payroll-demo-") +
                                         QUuid::createUuid().toString(QUuid::Id128).left(12));
    const QString path = QDir(folder).filePath(QStringLiteral("演示数据.mdb"));
    const bool made = runCommand(this, [&] {
        BusyCursor busy;
        if (!QDir().mkpath(folder)) throw DbError(QStringLiteral("无法创建演示数据的文件夹“%1”").arg(folder));
        Database demo(path);
        demo.open();
        writeDemoData(demo, {});
    });
    if (!made) {
        QDir(folder).removeRecursively();
        return;
    }
    auto* window = new MainWindow(path);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(windowTitle() + QStringLiteral(" — 演示数据"));
    connect(window, &QObject::destroyed, [folder] { QDir(folder).removeRecursively(); });
    window->show();
}

void MainWindow::showPaySheet(const settle::PaySheetRequest& request) {
    runCommand(this, [&] {
        report::Document sheet;
        {
            BusyCursor busy;
            ProgressRun progress(progressBar_);
            report::fillPaySheetTable(file_->db(), request.rows, [&progress](int, int) { progress.step(); });
            report::PaySheetData sheetData =
                report::readPaySheetTable(file_->db(), request.first, request.last, AppClock::today());
            report::addAdvances(sheetData, request.rows);
            sheet = report::buildPaySheet(sheetData);
        }
        report::PreviewDialog::run(this, std::move(sheet), report::sheetExports());
    });
}

void MainWindow::showItemOutputSheet(const QDate& first, const QDate& last, const QVector<int>& workerIds) {
    runCommand(this, [&] {
        report::Document sheet;
        {
            BusyCursor busy;
            const QVector<settle::ItemOutputRow> rows = settle::loadItemOutput(file_->db(), workerIds, first, last);
            if (rows.isEmpty()) {
                Prompts::notice(this, QStringLiteral("所列员工在这个时期没有工序明细。"));
                return;
            }
            std::vector<QStringList> texts;
            for (const settle::ItemOutputRow& r : rows) texts.push_back(r.cells());
            sheet = report::buildTableSheet({report::periodText(first, last) + QStringLiteral("工序产量"),
                                             QStringLiteral("工序产量"), AppClock::today(),
                                             settle::itemOutputHeaders(), std::move(texts), 2, 3});
        }
        report::PreviewDialog::run(this, std::move(sheet), report::sheetExports());
    });
}

void MainWindow::showDetailSheet(const settle::DetailSheetRequest& request) {
    runCommand(this, [&] {
        report::Document sheet;
        {
            BusyCursor busy;
            sheet = report::buildDetailSheet(
                {request.workerName, request.first, request.last, AppClock::today(), request.rows});
        }
        report::PreviewDialog::run(this, std::move(sheet), report::sheetExports());
    });
}

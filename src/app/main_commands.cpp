#include <QDateEdit>
#include <QProgressBar>
#include <QToolButton>

#include <QCoreApplication>
#include <QProcess>

#include "app/connection_dialog.h"
#include "app/main_window.h"
#include "daily/daily_page.h"
#include "maint/maintenance_commands.h"
#include "reports/detail_sheet.h"
#include "reports/pay_sheet.h"
#include "reports/preview.h"
#include "settle/settle_page.h"
#include "store/clock.h"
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

    // A restore asks about the unsaved day before the file is replaced: Yes saves into the file being
    // replaced, No drops the day, Cancel keeps everything as it is.
    maintenance_ = new MaintenanceCommands(*file_, this, [this] { return mayLeaveCurrentPage(); });
    connect(backupButton_, &QToolButton::clicked, maintenance_, &MaintenanceCommands::backup);
    connect(restoreButton_, &QToolButton::clicked, maintenance_, &MaintenanceCommands::restore);
    connect(compactButton_, &QToolButton::clicked, maintenance_, &MaintenanceCommands::compact);
    // The day was settled before the replacement, so the staff page shows without a second question.
    connect(maintenance_, &MaintenanceCommands::restored, this, &MainWindow::showStaffPage);

    // A server's storage is the administrator's: the program neither compacts it nor reads it for damage.
    compactButton_->setVisible(!file_->db().isServer());

    connect(file_.get(), &PayrollFile::damageFound, this,
            [this](const QString& description) { Prompts::error(this, description); });
}

void MainWindow::chooseConnection() {
    ConnectionDialog dialog(file_->db().isServer() ? file_->db().server()->url() : file_->path(),
                            data_location::databasePath(), this);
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

void MainWindow::showPaySheet(const settle::PaySheetRequest& request) {
    runCommand(this, [&] {
        report::Document sheet;
        {
            BusyCursor busy;
            ProgressRun progress(progressBar_);
            report::fillPaySheetTable(file_->db(), request.rows, [&progress](int, int) { progress.step(); });
            sheet = report::buildPaySheet(
                report::readPaySheetTable(file_->db(), request.first, request.last, AppClock::today()));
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

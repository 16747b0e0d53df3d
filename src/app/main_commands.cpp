#include <QDateEdit>
#include <QProgressBar>
#include <QToolButton>

#include "app/main_window.h"
#include "daily/daily_page.h"
#include "maint/maintenance_commands.h"
#include "reports/detail_sheet.h"
#include "reports/pay_sheet.h"
#include "reports/preview.h"
#include "settle/settle_page.h"
#include "store/clock.h"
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
    maintenance_ = new MaintenanceCommands(*file_, this, [this] {
        if (page_ != Page::Daily) return true;
        bool go = false;
        runCommand(this, [&] { go = dailyPage_->mayLeave(this); });
        return go;
    });
    connect(backupButton_, &QToolButton::clicked, maintenance_, &MaintenanceCommands::backup);
    connect(restoreButton_, &QToolButton::clicked, maintenance_, &MaintenanceCommands::restore);
    connect(compactButton_, &QToolButton::clicked, maintenance_, &MaintenanceCommands::compact);
    // The day was settled before the replacement; it belongs to the old file, so it is dropped here
    // and the staff page shows without a second question.
    connect(maintenance_, &MaintenanceCommands::restored, this, [this] {
        dailyPage_->dropDay();
        forgetPressedRows();
        showPage(Page::Staff);
    });

    connect(file_.get(), &PayrollFile::damageFound, this,
            [this](const QString& description) { Prompts::error(this, description); });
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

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
#include "reports/writers.h"
#include "settle/settle_page.h"
#include "store/clock.h"
#include "store/data_location.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "ui/busy.h"
#include "ui/command.h"
#include "ui/day_guard.h"
#include "ui/prompts.h"

// The commands the main window composes from several parts: the two sheets (settlement page and the
// report layer) and the file maintenance of the top bar.

namespace {

std::vector<report::ExportFormat> sheetExports() {
    return {
        {QStringLiteral("电子表格"), QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("xlsx"),
         [](const report::Document& d, const QString& path, const report::ExportFormat::Progress& p) {
             return report::writeXlsx(d, path, p);
         }},
        {QStringLiteral("HTML"), QStringLiteral("网页 (*.html *.htm)"), QStringLiteral("html"),
         [](const report::Document& d, const QString& path, const report::ExportFormat::Progress& p) {
             return report::writeHtml(d, path, p);
         }},
        {QStringLiteral("JPEG"), QStringLiteral("JPEG 图片 (*.jpg *.jpeg)"), QStringLiteral("jpg"),
         [](const report::Document& d, const QString& path, const report::ExportFormat::Progress& p) {
             return report::writeJpeg(d, path, nullptr, p);
         }},
        {QStringLiteral("PDF"), QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"),
         [](const report::Document& d, const QString& path, const report::ExportFormat::Progress& p) {
             return report::writePdf(d, path, p);
         }},
    };
}

}  // namespace

void MainWindow::createCommands() {
    connect(settlePage_, &SettlePage::paySheetRequested, this, &MainWindow::showPaySheet);
    connect(settlePage_, &SettlePage::detailSheetRequested, this, &MainWindow::showDetailSheet);

    // A restore asks about the unsaved day before the file is replaced: Yes saves into the file being
    // replaced, No drops the day, Cancel keeps everything as it is.
    maintenance_ = new MaintenanceCommands(*file_, this, [this] {
        if (page_ != Page::Daily) return true;
        bool go = false;
        runCommand(this, [&] { go = mayLeaveDay(*dailyPage_, this); });
        return go;
    });
    connect(backupButton_, &QToolButton::clicked, maintenance_, &MaintenanceCommands::backup);
    connect(restoreButton_, &QToolButton::clicked, maintenance_, &MaintenanceCommands::restore);
    connect(compactButton_, &QToolButton::clicked, maintenance_, &MaintenanceCommands::compact);
    // The day was settled before the replacement; it belongs to the old file, so it is dropped here
    // and the staff page shows without a second question.
    connect(maintenance_, &MaintenanceCommands::restored, this, [this] {
        dailyPage_->sheet().DayModified = false;
        forgetPressedRows();
        showPage(Page::Staff);
    });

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

void MainWindow::showPaySheet() {
    runCommand(this, [this] {
        const QDate first = settlePage_->firstDate(), last = settlePage_->lastDate();
        report::Document sheet;
        {
            BusyCursor busy;
            ProgressRun progress(progressBar_);
            report::fillPaySheetTable(file_->db(), settlePage_->settlement().rows,
                                      [&progress](int, int) { progress.step(); });
            sheet =
                report::buildPaySheet(report::readPaySheetTable(file_->db(), first, last, AppClock::today()));
        }
        report::PreviewDialog::run(this, std::move(sheet), sheetExports());
    });
}

void MainWindow::showDetailSheet() {
    runCommand(this, [this] {
        report::Document sheet;
        {
            BusyCursor busy;
            sheet =
                report::buildDetailSheet({settlePage_->detailWorker(), settlePage_->firstDate(),
                                          settlePage_->lastDate(), AppClock::today(), settlePage_->detail()});
        }
        report::PreviewDialog::run(this, std::move(sheet), sheetExports());
    });
}

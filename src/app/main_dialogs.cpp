#include "app/main_window.h"
#include "core/clock.h"
#include "daily/daily_page.h"
#include "staff/job_type_dialog.h"
#include "staff/price_list_dialog.h"
#include "staff/roster_import_dialog.h"
#include "staff/staff_page.h"
#include "staff/worker_dialog.h"
#include "ui/first_start.h"

// The dialogs created once at start-up, after the main window, and wired to the page that opens them.
// They report back through the payroll file's change signals, never by calling the page.
void MainWindow::createDialogs() {
    jobTypeDialog_ = new JobTypeDialog(*this, this);
    workerDialog_ = new WorkerDialog(*this, this);
    connect(staffPage_, &StaffPage::addWorkerRequested, workerDialog_, &WorkerDialog::openForAdding);
    connect(staffPage_, &StaffPage::editWorkerRequested, workerDialog_, &WorkerDialog::openForEditing);
    connect(staffPage_, &StaffPage::setClassRequested, jobTypeDialog_, &JobTypeDialog::openDialog);
    auto* priceListDialog = new PriceListDialog(*this, this);
    connect(staffPage_, &StaffPage::priceListRequested, priceListDialog,
            [priceListDialog] { priceListDialog->openDialog(AppClock::today()); });
    connect(dailyPage_, &DailyPage::priceListRequested, priceListDialog, &PriceListDialog::openDialog);
    connect(workerDialog_, &WorkerDialog::workerAdded, staffPage_, &StaffPage::selectWorker);
    connect(workerDialog_, &QDialog::finished, staffPage_, &StaffPage::focusList);
    auto* importDialog = new RosterImportDialog(*this, this);
    connect(staffPage_, &StaffPage::importRequested, importDialog, &RosterImportDialog::openDialog);
    // Each page's first steps lead to the staff page and its dialogs.
    for (FirstStartGuide* guide : findChildren<FirstStartGuide*>()) {
        connect(guide, &FirstStartGuide::jobTypesRequested, this, [this] {
            showStaffPage();
            jobTypeDialog_->openDialog();
        });
        connect(guide, &FirstStartGuide::addWorkerRequested, this, [this] {
            showStaffPage();
            workerDialog_->openForAdding();
        });
        connect(guide, &FirstStartGuide::importRequested, this, [this] {
            showStaffPage();
            emit staffPage_->importRequested();
        });
        connect(guide, &FirstStartGuide::demoRequested, this, &MainWindow::openDemoCopy);
    }
}

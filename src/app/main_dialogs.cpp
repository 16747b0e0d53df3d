#include "app/main_window.h"
#include "staff/set_class_dialog.h"
#include "staff/staff_page.h"
#include "staff/worker_dialog.h"

// The dialogs created once at start-up, after the main window, and wired to the pages that open them.
void TFormMain::createDialogs() {
    fmSetClass_ = new TFmSetClass(*this, staffPage_, this);
    fmWorker_ = new TFmWorker(*this, staffPage_, this);
    connect(staffPage_, &StaffPage::addWorkerRequested, fmWorker_, &TFmWorker::openForAdding);
    connect(staffPage_, &StaffPage::editWorkerRequested, fmWorker_, &TFmWorker::openForEditing);
    connect(staffPage_, &StaffPage::setClassRequested, fmSetClass_, &TFmSetClass::openDialog);
    setWorkerDialog(fmWorker_);
}

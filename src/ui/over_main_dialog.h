#pragma once

#include <QDialog>

// A dialog the user works in for a while (job types, the price list, a reward or penalty) while the
// main window, its parent, stays out of reach. It is shown, not run in a loop of its own, so the
// program's commands and tests drive it like any window.
class OverMainDialog : public QDialog {
    Q_OBJECT

public:
    using QDialog::QDialog;

protected:
    // Disables the main window and shows this dialog over it, active; hiding it enables the main
    // window again, however it is closed.
    void showOverMain();
    void hideEvent(QHideEvent* event) override;
};

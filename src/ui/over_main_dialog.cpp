#include "ui/over_main_dialog.h"

void OverMainDialog::showOverMain() {
    // Disabling the main window disables its child windows too, this one included; it is enabled
    // again on its own so only the main window stays out of reach.
    if (QWidget* main = parentWidget()) main->setEnabled(false);
    setEnabled(true);
    show();
    raise();
    activateWindow();
}

void OverMainDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // The parent is the main window; asked directly, as this also runs while that window is destroyed.
    if (QWidget* main = parentWidget()) main->setEnabled(true);
}

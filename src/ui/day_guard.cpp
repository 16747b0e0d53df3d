/*
 * Asks about unsaved wages before the day page is left; true lets the caller go on.
 */
#include "ui/day_guard.h"

#include "ui/prompts.h"

bool mayLeaveDayPage(DayGuard& page, QWidget* parent) {
    // Comes before dayModified, so a change it makes still counts.
    page.actEdtExitFoc();
    if (!page.dayModified()) return true;
    switch (Prompts::question(parent, QStringLiteral("当前日期工资未保存,是否保存?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        page.btnSaveClick();
        return true;
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

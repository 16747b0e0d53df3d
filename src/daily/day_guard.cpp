/*
 * Asks about unsaved wages before the loaded day is left, and turns the answer into leave or stay.
 */
#include "daily/day_guard.h"

#include "ui/prompts.h"

QString leaveDayQuestion() {
    return QStringLiteral("当前日期工资未保存,是否保存?");
}

bool mayLeaveDay(DayGuard& page, QWidget* parent, const QString& question) {
    // Must come first: committing the row being typed may be what makes the day modified.
    page.closeRowEditor();
    if (!page.dayModified()) return true;
    switch (Prompts::question(parent, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return page.saveDay();
        case QMessageBox::No:
            page.dropDay();
            return true;
        default:
            return false;
    }
}

#pragma once

#include <QDateTime>
#include <QObject>

#include "app/day_guard.h"

class QDateTimeEdit;
class QWidget;
class Shell;

// The daily entry page: toolbar pnl2 and body pnl3.
class DailyPage : public QObject, public DayGuard {
    Q_OBJECT
public:
    DailyPage(Shell& shell, QWidget* parent);

    QWidget* pnl2 = nullptr;
    QWidget* pnl3 = nullptr;
    QDateTimeEdit* dtp1 = nullptr;

    // Start-up: the picker shows the current date and time.
    void setInitialDate(const QDateTime& now);
    // Entering the page from another page: load the day sheet, the job-type tree and the day total.
    void enterPage();

    // DayGuard
    void actEdtExitFoc() override;
    bool dayModified() const override;
    void btnSaveClick() override;

private:
    Shell& shell_;
};

#pragma once

#include <QDate>
#include <QObject>

class QDateEdit;
class QWidget;
class Shell;

// The settlement page: toolbar pnl6 and body pnlCountPage.
class SettlePage : public QObject {
    Q_OBJECT
public:
    SettlePage(Shell& shell, QWidget* parent);

    QWidget* pnl6 = nullptr;
    QWidget* pnlCountPage = nullptr;
    QDateEdit* dtp2 = nullptr;
    QDateEdit* dtp3 = nullptr;

    // Start-up: the first day of the current month to today.
    void setInitialRange(const QDate& first, const QDate& last);
    // Entering the page: rebuild the job-type tree, which loads the settlement list.
    void enterPage();

private:
    Shell& shell_;
};

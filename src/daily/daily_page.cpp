#include "daily/daily_page.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>

#include "app/shell.h"

DailyPage::DailyPage(Shell& shell, QWidget* parent) : QObject(parent), shell_(shell) {
    pnl2 = new QWidget(parent);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setFixedHeight(41);
    auto* bar = new QHBoxLayout(pnl2);
    bar->setContentsMargins(6, 4, 6, 4);
    auto* label = new QLabel(QStringLiteral("操作日期 :"), pnl2);
    dtp1 = new QDateTimeEdit(pnl2);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp1->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    dtp1->setCalendarPopup(true);
    dtp1->setAccessibleName(QStringLiteral("操作日期"));
    label->setBuddy(dtp1);
    bar->addWidget(label);
    bar->addWidget(dtp1);
    bar->addStretch(1);

    pnl3 = new QWidget(parent);
    pnl3->setObjectName(QStringLiteral("pnl3"));
}

void DailyPage::setInitialDate(const QDateTime& now) { dtp1->setDateTime(now); }

void DailyPage::enterPage() {}

void DailyPage::actEdtExitFoc() {}

bool DailyPage::dayModified() const { return false; }

void DailyPage::btnSaveClick() {}

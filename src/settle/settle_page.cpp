#include "settle/settle_page.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

#include "app/shell.h"

SettlePage::SettlePage(Shell& shell, QWidget* parent) : QObject(parent), shell_(shell) {
    pnl6 = new QWidget(parent);
    pnl6->setObjectName(QStringLiteral("pnl6"));
    pnl6->setFixedHeight(41);
    auto* bar = new QHBoxLayout(pnl6);
    bar->setContentsMargins(6, 4, 6, 4);
    auto makeDate = [&](const char* name, const QString& label) {
        auto* d = new QDateEdit(pnl6);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        d->setCalendarPopup(true);
        d->setAccessibleName(label);
        return d;
    };
    dtp2 = makeDate("dtp2", QStringLiteral("开始日期"));
    dtp3 = makeDate("dtp3", QStringLiteral("结束日期"));
    bar->addWidget(dtp2);
    bar->addWidget(new QLabel(QStringLiteral("至"), pnl6));
    bar->addWidget(dtp3);
    bar->addStretch(1);

    pnlCountPage = new QWidget(parent);
    pnlCountPage->setObjectName(QStringLiteral("pnlCountPage"));
}

void SettlePage::setInitialRange(const QDate& first, const QDate& last) {
    dtp2->setDate(first);
    dtp3->setDate(last);
}

void SettlePage::enterPage() {}

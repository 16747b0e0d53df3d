#include "ui/busy.h"

#include <QApplication>
#include <QProgressBar>

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

ProgressRun::ProgressRun(QProgressBar* bar) : bar_(bar) {
    if (!bar_) return;
    bar_->setValue(0);
    bar_->show();
    bar_->raise();
}

ProgressRun::~ProgressRun() {
    if (bar_) bar_->hide();
}

void ProgressRun::step() {
    if (!bar_) return;
    const int next = bar_->value() + 5;
    bar_->setValue(next > bar_->maximum() ? 0 : next);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

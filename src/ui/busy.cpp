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
    value_ = value_ + 5 > bar_->maximum() ? 0 : value_ + 5;
    // A step per worker comes far more often than the screen can show, and the bar repaints the moment
    // its value changes: at every step a month's settlement of 500 workers took twenty times as long.
    // The bar shows the count a few times a second.
    if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= kRepaintMs) {
        bar_->setValue(value_);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sinceRepaint_.start();
    }
}

/*
 * Returns the moment last given to fix while that is valid, otherwise the system time.
 */
#include "core/clock.h"

namespace {
QDateTime& fixedMoment() {
    static QDateTime moment;
    return moment;
}
}  // namespace

QDateTime AppClock::now() {
    return fixedMoment().isValid() ? fixedMoment() : QDateTime::currentDateTime();
}

void AppClock::fix(const QDateTime& moment) {
    fixedMoment() = moment;
}

#pragma once

#include <QDate>
#include <QDateTime>

// "Now" for the whole program: the start-up dates of the pages and the date printed on the sheets.
// Tests fix it, so that no test depends on the date or the time of day it runs at.
class AppClock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // An invalid value goes back to the system clock.
    static void fix(const QDateTime& moment);
};

#pragma once

#include <QElapsedTimer>

class QProgressBar;

// The application-wide busy cursor for the life of the object, put back however the command ends.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The main window's progress bar for the life of the object: shown at 0, one step of 5 per unit of
// work (starting again from 0 after twenty steps), hidden at the end.
class ProgressRun {
public:
    explicit ProgressRun(QProgressBar* bar);
    ~ProgressRun();
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;
    // Advances one step; at the first step and then every kRepaintMs it lets pending window messages
    // through so the bar repaints.
    void step();

private:
    static constexpr int kRepaintMs = 50;
    QProgressBar* bar_;
    QElapsedTimer sinceRepaint_;
    int value_ = 0;
};

#pragma once

#include <QString>

class QWidget;

// What the page switch needs of the daily entry page before leaving it.
class DayGuard {
public:
    virtual ~DayGuard() = default;
    // Commits the row being edited and closes the row editor.
    virtual void closeRowEditor() = 0;
    virtual bool dayModified() const = 0;
    // Drops the unsaved day: the user chose not to keep it.
    virtual void dropDay() = 0;
    // Saves the loaded day: false when the user chose not to after all; throws when the save fails.
    virtual bool saveDay() = 0;
};

// The question asked when the day page is left, or the program closes or is restored.
QString leaveDayQuestion();

// The one unsaved-day question, for every way of leaving the loaded day (page switch, another date,
// closing, restoring another file): commits the row editor and, when the day holds unsaved changes,
// asks `question` with Yes, No and Cancel. Yes saves and returns true (false when the save was called
// off), No drops the day and returns true, Cancel returns false (stay). A failed save throws, so the
// caller stays too.
bool mayLeaveDay(DayGuard& page, QWidget* parent, const QString& question = leaveDayQuestion());

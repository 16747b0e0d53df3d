#pragma once

class QWidget;

// What the page switch needs of the daily entry page before leaving it.
class DayGuard {
public:
    virtual ~DayGuard() = default;
    // Commits the row being edited and closes the row editor.
    virtual void actEdtExitFoc() = 0;
    virtual bool dayModified() const = 0;
    // Saves the loaded day; throws when the save fails.
    virtual void btnSaveClick() = 0;
};

// Commits the row editor and, when the day holds unsaved changes, asks whether to save it:
// Yes saves and returns true, No returns true without saving, Cancel returns false (stay on the page).
// A failed save throws, so the page stays too.
bool mayLeaveDayPage(DayGuard& page, QWidget* parent);

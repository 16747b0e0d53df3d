#pragma once

#include <QString>

class Database;
class PayrollFile;
class QProgressBar;
class QWidget;

// What the pages and dialogs use of the main window: the open payroll file, the status bar, the
// progress bar and a parent for boxes. Nothing here is state that pages share.
class Shell {
public:
    virtual ~Shell() = default;
    virtual PayrollFile& file() = 0;
    Database& db();
    // The one text of the status bar.
    virtual void setStatusText(const QString& text) = 0;
    virtual QString statusText() const = 0;
    // The progress bar over the status bar; hand it to a ProgressRun.
    virtual QProgressBar* progressBar() = 0;
    // The main window, as parent of boxes and dialogs.
    virtual QWidget* mainWidget() = 0;
};

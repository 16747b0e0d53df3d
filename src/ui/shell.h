#pragma once

#include <QString>

class Database;
class QProgressBar;
class QWidget;
struct AppState;

// What the pages and dialogs use of the main window.
class Shell {
public:
    virtual ~Shell() = default;
    virtual Database& db() = 0;
    virtual AppState& state() = 0;
    // The one text of the status bar.
    virtual void setStatusText(const QString& text) = 0;
    virtual QString statusText() const = 0;
    // The progress bar over the status bar; hand it to a ProgressRun.
    virtual QProgressBar* progressBar() = 0;
    // The main window, as parent of boxes and dialogs.
    virtual QWidget* mainWidget() = 0;
};

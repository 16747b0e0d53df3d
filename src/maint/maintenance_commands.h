#pragma once

#include <QObject>

#include <functional>

#include "maint/maintenance.h"

class PayrollFile;
class QWidget;

// The top bar's backup (btnBack), restore (btnRe) and compaction (btnZip) commands: their dialogs,
// questions and notices around the Maintenance model. Each returns whether it ran to its end; a cancel,
// a No or a failure returns false, and a failure has shown its reason in the error box.
class MaintenanceCommands : public QObject {
    Q_OBJECT
public:
    // mayLeaveUnsavedDay asks about an unsaved day sheet before a restore replaces the file: true when
    // the day was saved into the current file or may be dropped, false for Cancel.
    MaintenanceCommands(PayrollFile& file, QWidget* parent, std::function<bool()> mayLeaveUnsavedDay);

    bool backup();
    bool restore();
    bool compact();

    Maintenance& model() { return model_; }

signals:
    // db.mdb now holds the restored data and the store is open on it: the main window shows the staff
    // page. Emitted before the completion notice.
    void restored();

private:
    // The file to restore from: the automatic backups first, then any other file; empty for cancel.
    QString chooseRestoreSource();

    PayrollFile& file_;
    Maintenance model_;
    QWidget* parent_;
    std::function<bool()> mayLeaveUnsavedDay_;
};

#pragma once

#include "ui/over_main_dialog.h"
#include <QPersistentModelIndex>
#include <QVector>

#include "staff/job_types.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class Shell;

// The job-type dialog: add, delete and rename job types in its list; OK writes the whole list at
// once, Cancel forgets it. The main window is disabled while it shows.
class JobTypeDialog : public OverMainDialog {
    Q_OBJECT
public:
    enum Role { ClassIdRole = Qt::UserRole };  // on the "序号" cell: class_id as text, none for a new row

    JobTypeDialog(Shell& shell, QWidget* parent);

    // Loads the list, disables the main window and shows the dialog.
    void openDialog();

    void addRow();
    void deleteRows();
    void save();
    void cancel();
    // Renames the pressed row in the box laid over its name cell.
    void renamePressedRow();

    // The list as it stands, and the ids of stored job types deleted from it since it was shown.
    QVector<JobTypeRow> rows() const;
    const QVector<int>& removed() const { return removed_; }
    // The row under the last mouse press, or -1.
    int pressedRow() const { return pressed_.isValid() ? pressed_.row() : -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void loadList();
    void appendRow(const QString& name, int id);
    void renumber();
    void selectRow(int row);
    void pressRow(int row);
    void renameKey(int key);
    void renameBoxEdited(const QString& text);

    Shell& shell_;
    QTableWidget* jobTypeTable_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLineEdit* renameBox_ = nullptr;
    QMenu* listMenu_ = nullptr;
    QAction* renameAction_ = nullptr;
    QVector<int> removed_;
    // The stored job types as loaded: the save refuses a rename or removal of one changed since.
    QVector<JobTypeRow> shown_;
    QPersistentModelIndex pressed_;
};

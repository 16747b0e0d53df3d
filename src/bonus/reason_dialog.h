#pragma once

#include <QDialog>
#include <QVector>

#include "bonus/reward_records.h"

class QPushButton;
class QTableWidget;
class Shell;

// Keeps the list of reasons rewards and penalties are given for: a name and the amount the reason
// usually has, one per row. 确定 stores the whole list at once and closes; a refusal (an empty or
// repeated name, a reason records still name) shows its message and the dialog stays open.
class ReasonDialog : public QDialog {
    Q_OBJECT
public:
    ReasonDialog(Shell& shell, QWidget* parent);

    // Reads the stored reasons into the table; false (after the error box) when they cannot be read.
    bool start();
    QTableWidget* table() const { return table_; }

    void addRow();
    void deleteRow();
    // Stores and closes, or stays open with the message shown.
    void store();

private:
    Shell& shell_;
    QTableWidget* table_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

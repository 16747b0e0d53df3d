#pragma once

#include <QDialog>
#include <QVector>

#include "staff/roster_import.h"
#include "staff/table_file.h"

class QLabel;
class QPushButton;
class QTableWidget;
class Shell;

// 导入员工: the table is read from a file or from the clipboard and shown row by row with what the
// import finds in it, before anything is written; 导入 adds all the rows or none.
class RosterImportDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { ColLine, ColName, ColJobType, ColMethod, ColPrice, ColCheck, ColumnCount };

    RosterImportDialog(Shell& shell, QWidget* parent);

    // Shows the dialog empty, waiting for a file or a paste.
    void openDialog();
    // Asks for a file and shows its rows.
    void openFile();
    // Shows the rows of a table copied out of a spreadsheet.
    void pasteTable();
    // Shows the rows of a table read elsewhere (or its error).
    void showTable(const TableRead& read);
    // Writes the rows shown, all or none; closes the dialog when they are in.
    void importRows();

    const ImportPlan& plan() const { return plan_; }

signals:
    // The ids of the workers just added.
    void imported(const QVector<int>& ids);

private:
    // Checks the kept table against the file as it is now and fills the list.
    void checkTable();

    Shell& shell_;
    QTableWidget* rowTable_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    QLabel* methodNote_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* pasteButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    TableRead table_;
    ImportPlan plan_;
    bool writing_ = false;  // the import's own commit is no change to check the table against
};

#pragma once

#include "ui/page.h"

class QAction;
class QLineEdit;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QWidget;
class Shell;
class StaffList;

// The staff page: a toolbar (pnl1) over the staff list (lvWorker).
class StaffPage : public Page {
    Q_OBJECT
public:
    StaffPage(Shell& shell, QWidget* parent);

    StaffList* staffList() const { return staffList_; }

    // Page
    QString enteredStatus() const override;
    void forgetPressedRow() override { pressedId_ = 0; }
    // Pressed again: the pressed worker is forgotten and the count said again.
    void pressedAgain() override;

    // Rebuilds the groups and items from the database and writes the status text. Throws on failure.
    void reload();
    int workerCount() const;
    // Selects only the worker with this id, if listed (after adding a worker).
    void selectWorker(int id);
    // The item of the worker under the last mouse press, or nullptr.
    QListWidgetItem* editItem() const;

    void focusList();

    // Asks, then deletes the selected workers.
    void deleteSelectedWorkers();
    // Selects the next worker whose name holds the search text.
    void searchNext();
    void toggleGrouping();
    void selectAllWorkers();
    // 导出员工: the roster into an xlsx file the user names.
    void exportRoster();

signals:
    // Open the worker dialog for adding, for editing the pressed worker, or the job-type dialog.
    void addWorkerRequested();
    void editWorkerRequested(int id, const QString& name, const QString& className);
    void setClassRequested();
    // 工价设置 was pressed.
    void priceListRequested();
    // 导入员工: open the import dialog.
    void importRequested();

private:
    void editWorker();
    void showPopup(const QPoint& pos);

    Shell& shell_;
    QWidget* toolbar_ = nullptr;
    StaffList* staffList_ = nullptr;
    QPushButton* addWorkerButton_ = nullptr;
    QPushButton* deleteWorkerButton_ = nullptr;
    QPushButton* editWorkerButton_ = nullptr;
    QPushButton* jobTypesButton_ = nullptr;
    QPushButton* pricesButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QMenu* listMenu_ = nullptr;
    QAction* addWorkerAction_ = nullptr;
    QAction* deleteWorkerAction_ = nullptr;
    QAction* editWorkerAction_ = nullptr;
    QAction* groupingAction_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    // The worker under the last mouse press, by id, so that regrouping the list keeps him; 0: none.
    int pressedId_ = 0;
};

#pragma once

#include <QObject>

class QAction;
class QLineEdit;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QWidget;
class Shell;
class StaffList;

// The staff page: toolbar pnl1 and the staff list lvWorker.
class StaffPage : public QObject {
    Q_OBJECT
public:
    StaffPage(Shell& shell, QWidget* parent);

    QWidget* pnl1 = nullptr;
    StaffList* lvWorker = nullptr;
    QPushButton* btnAddWorker = nullptr;
    QPushButton* btnDelWorker = nullptr;
    QPushButton* btnEdtWorker = nullptr;
    QPushButton* BtnSetClass = nullptr;
    QLineEdit* edtSearch = nullptr;
    QPushButton* btnSearch = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N10 = nullptr;
    QAction* N5 = nullptr;

    // Rebuilds the groups and items from the database and writes the status text. Throws on failure.
    void LoadWorker();
    int workerCount() const;
    // Selects only the worker with this id, if listed (after adding a worker).
    void selectWorker(int id);
    // The worker item of EditItem, or nullptr when EditItem is none or belongs to another list.
    QListWidgetItem* editItem() const;

    void DelWorder();
    void btnSearchClick();
    void N10Click();
    void N5Click();

signals:
    // Open the worker dialog for adding, for editing the worker of EditItem, or the job-type dialog.
    void addWorkerRequested();
    void editWorkerRequested();
    void setClassRequested();

private:
    void editWorker();
    void showPopup(const QPoint& pos);

    Shell& shell_;
};

#pragma once

#include <QDateTime>
#include <QObject>
#include <QVector>

#include <memory>

#include "ui/day_guard.h"
#include "daily/day_sheet.h"

class DayList;
class QAction;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class JobTypeTree;
struct WorkerNode;
class QWidget;
class RewardList;
class RewardPanel;
class RowEditor;
class Shell;

// The daily entry page: toolbar pnl2 and body pnl3. The job-type tree narrows the day list; the row
// editor lies over the list; the reward/penalty list and its buttons sit under it.
class DailyPage : public QObject, public DayGuard {
    Q_OBJECT
public:
    DailyPage(Shell& shell, QWidget* parent);
    ~DailyPage() override;

    QWidget* pnl2 = nullptr;
    QWidget* pnl3 = nullptr;
    QDateTimeEdit* dtp1 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnAuto = nullptr;
    QLineEdit* edtSearch2 = nullptr;
    QPushButton* btnSearch2 = nullptr;
    JobTypeTree* tv1 = nullptr;
    DayList* lv2 = nullptr;
    QSplitter* spl1 = nullptr;
    QSplitter* spl2 = nullptr;
    // The reward/penalty records of the selected rows: the panel's list and buttons.
    RewardPanel* rewards = nullptr;
    RewardList* lv1 = nullptr;
    QPushButton* btnAddJ = nullptr;
    QPushButton* btnAddK = nullptr;
    QPushButton* btnEdJK = nullptr;
    QPushButton* btnDelJK = nullptr;
    QLabel* lblDayHeji = nullptr;
    QMenu* pm1 = nullptr;
    QAction* N6 = nullptr;
    QAction* C1 = nullptr;
    QAction* Z1 = nullptr;
    QAction* N7 = nullptr;

    DaySheet& sheet() { return sheet_; }
    RowEditor* editor() const { return editor_; }

    // Start-up: the picker shows the current date and time.
    void setInitialDate(const QDateTime& now);
    // Entering the page from another page: load the day sheet, the job-type tree and the day total.
    // Throws DbError.
    void enterPage();

    void loadDay();
    void loadJobTypeTree();
    // Recomputes the day total into lblDayHeji; throws DbError on a wage that is no number.
    void showDayTotal();
    void showNode(const WorkerNode& node);
    void changeDate();
    void searchNext();
    void dayRowsSelected();
    void selectAllRows();
    void clearRows();
    void multiplyRows();

    // The sheet indexes of the selected day-list rows, top to bottom.
    QVector<int> selectedEntries() const;

    // DayGuard
    void closeRowEditor() override;
    bool dayModified() const override;
    // Saves the loaded day and says so; nothing when the day holds no change. Throws DbError.
    void saveDay() override;

signals:
    // The selection of the day list changed; lv1 lists the records of the rows now selected.
    void daySelectionChanged();

private:
    QWidget* buildToolbar(QWidget* parent);
    QWidget* buildBody(QWidget* parent);
    void buildMenu();
    // The rows a command acts on: the selected ones, or after a Yes to `question` every row of the
    // list. Empty when there are none or the user said No.
    QVector<int> takeRows(const QString& question);
    QString nodeCaption() const;
    void setPickerSilently(const QDateTime& value);
    // Gives the focus to a command's own control, which commits and closes the row editor.
    void focusFor(QWidget* control);
    QWidget* main() const;

    Shell& shell_;
    DaySheet sheet_;
    RowEditor* editor_ = nullptr;
    bool settingPicker_ = false;
};

#pragma once

#include <QDateTime>
#include <QVector>

#include <memory>

#include "daily/day_document.h"
#include "daily/day_draft.h"
#include "daily/day_guard.h"
#include "daily/day_sheet.h"
#include "ui/page.h"

class DayList;
class QAction;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class DateBox;
class QSplitter;
class JobTypeTree;
struct WorkerNode;
class QWidget;
class RewardPanel;
class RowEditor;
class Shell;
class WorkLinesDialog;

// The daily entry page: a toolbar (pnl2) over a body (pnl3). The job-type tree narrows the day list; the
// row editor lies over the list; the reward/penalty list and its buttons sit under it.
class DailyPage : public Page, public DayGuard {
    Q_OBJECT
public:
    DailyPage(Shell& shell, QWidget* parent);
    ~DailyPage() override;

    RowEditor* editor() const { return editor_; }

    // Start-up: the picker shows the current date and time.
    void setInitialDate(const QDateTime& now);
    // Entering the page from another page: load the day sheet, the job-type tree and the day total.
    // Throws DbError.
    void enterPage();

    void loadDay();
    void loadJobTypeTree();
    // Recomputes the day total under the list; throws DbError on a wage that is no number.
    void showDayTotal();
    void showNode(const WorkerNode& node);
    void changeDate();
    // One day back or forward from the loaded day, with the unsaved-day question first.
    void stepDay(int days);
    // Fills the rows shown from the nearest earlier saved day; asks before replacing values.
    void copyPreviousDay();
    // Ctrl+V: the clipboard's lines into that column from the row down. Ctrl+D: the top selected row's
    // value of that column into the other selected rows. From the row editor (its row and box) or the
    // day list (its current cell) alike.
    void pasteColumn(int row, int column);
    void fillColumn(int column);
    // At start-up: a draft left by an earlier run is offered back. Returns whether the user took it;
    // the day page then shows it when it is entered.
    bool offerDraft();
    void searchNext();
    void dayRowsSelected();
    void selectAllRows();
    void clearRows();
    void multiplyRows();
    // 工序明细: the work lines of the row under edit (or the first selected), then of the rows below it
    // as Enter goes on; `typed` starts the 工序 cell.
    void openLines(const QString& typed = {});
    WorkLinesDialog* linesDialog() const { return linesDialog_; }

    // The sheet indexes of the selected day-list rows, top to bottom.
    QVector<int> selectedEntries() const;

    // Page
    void enter() override { enterPage(); }
    // Leaving the loaded day for another page, closing or a restore: the one unsaved-day question
    // (mayLeaveDay). False when the user chose to stay; a failed save throws.
    bool mayLeave(QWidget* parent) override { return mayLeaveDay(*this, parent); }
    void forgetPressedRow() override;

    // DayGuard
    void closeRowEditor() override;
    void dropDay() override;
    bool dayModified() const override;
    // Saves the loaded day and says so; nothing when the day holds no change. A day with rows far from
    // their workers' usual asks first: false when the user chose not to save. Throws DbError.
    bool saveDay() override;

signals:
    // The selection of the day list changed; the reward/penalty list shows the records of the rows now
    // selected.
    void daySelectionChanged();
    // 工价设置 was pressed: the price list, with new prices starting on the loaded day.
    void priceListRequested(const QDate& from);

private:
    QWidget* buildToolbar(QWidget* parent);
    QWidget* buildBody(QWidget* parent);
    void buildMenu();
    // The rows a command acts on: the selected ones, or after a Yes to `question` every row of the
    // list. Empty when there are none or the user said No.
    QVector<int> takeRows(const QString& question);
    // The rows a computation acts on: the selected ones, every row shown when none is selected beyond
    // the row under edit (after a Yes to `question` when none is selected at all).
    QVector<int> rowsToCompute(const QString& question);
    void writeDraft();
    // Save from its button or menu: on a closed day refused, naming the closing date.
    void saveClicked();
    // Whether the day's rows may be typed into: the file is writable and the day is not closed.
    bool dayEditable() const;
    // Marks the loaded day closed (已结账) or not.
    void showClosedState();
    // Throws the refusal of `refused` when the file now says the loaded day is closed, and marks it so.
    void refuseIfClosed(const QString& refused);
    // The sheet indexes of list rows.
    QVector<int> entriesOfRows(const QVector<int>& rows) const;
    QString nodeCaption() const;
    void setPickerSilently(const QDate& value);
    // Gives the focus to a command's own control, which commits and closes the row editor.
    void focusFor(QWidget* control);
    // Selects the list row of a sheet entry and brings it into view.
    void selectEntry(int k);
    QWidget* main() const;

    Shell& shell_;
    QWidget* toolbar_ = nullptr;
    QWidget* body_ = nullptr;
    DateBox* datePicker_ = nullptr;
    QToolButton* previousDayButton_ = nullptr;
    QToolButton* nextDayButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* multiplyButton_ = nullptr;
    QPushButton* linesButton_ = nullptr;
    QPushButton* pricesButton_ = nullptr;
    WorkLinesDialog* linesDialog_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    JobTypeTree* jobTypeTree_ = nullptr;
    DayList* dayList_ = nullptr;
    QSplitter* listSplitter_ = nullptr;
    QSplitter* treeSplitter_ = nullptr;
    // The reward/penalty records of the selected rows: their list and buttons.
    RewardPanel* rewardPanel_ = nullptr;
    QLabel* dayTotalLabel_ = nullptr;
    QLabel* missingLabel_ = nullptr;
    QLabel* unsavedLabel_ = nullptr;  // shown while the day holds unsaved changes
    QLabel* closedLabel_ = nullptr;   // 已结账: shown while the loaded day lies in a closed period
    QMenu* listMenu_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* clearAction_ = nullptr;
    QAction* multiplyAction_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    QAction* copyAction_ = nullptr;
    DayDocument document_;
    DaySheet& sheet_;
    DayDraft draft_;
    // A draft the user took back at start-up, applied when its day is loaded.
    std::optional<DayDraft::Content> restoring_;
    RowEditor* editor_ = nullptr;
    bool settingPicker_ = false;
};

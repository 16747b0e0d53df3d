#pragma once

#include <QPersistentModelIndex>

#include "store/worker_nodes.h"

#include <QDate>
#include <QIcon>

#include "settle/settlement.h"
#include "settle/slip_data.h"
#include "ui/page.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QSplitter;
class JobTypeTree;
class QTreeWidgetItem;
class QWidget;
class ReportList;
class Shell;

// The settlement page: a toolbar (pnl6) with the period and the search, and a body (pnlCountPage) with
// the job-type tree (tv2), the settlement list (lv3) and the personal detail list (lv4) of its selected
// worker.
class SettlePage : public Page {
    Q_OBJECT
public:
    SettlePage(Shell& shell, QWidget* parent);

    // Start-up: the first day of the current month to today.
    void setInitialRange(const QDate& first, const QDate& last);

    // Page
    // Entering the page: rebuild the job-type tree, which loads the settlement list.
    void enter() override;
    QString enteredStatus() const override;
    void forgetPressedRow() override { pressed_ = QPersistentModelIndex(); }

    // The commands below throw a DbError when a statement fails; the busy cursor and the progress bar
    // are put back all the same.
    // Rebuilds the tree and selects its top node, which loads the list for all workers.
    void loadJobTypeTree();
    // Loads the settlement list for the current node and the period; nothing before the tree has a node.
    void reloadSettlement();
    // Fills the detail for the selected settlement row, or returns it to its no-worker state.
    void loadDetail();

    // Event handlers; an error ends the command in the standard error box.
    void showNode(const WorkerNode& node);
    void firstDateChanged();
    void lastDateChanged();
    void settlementRowSelected();
    void pressSettlementRow(const QModelIndex& index);
    void searchNext();
    // 结转下期: the selected worker, or with none selected every worker of the list whose advances
    // exceed his pay, after a question naming them and the amounts.
    void carryOver();
    // 按原因合计: the rewards and penalties of the period by reason, for the worker whose detail shows,
    // else for the workers of the list.
    void showReasonTotals();
    // 结账: closes every day up to the period's last date, after a question that names it.
    void closePeriod();
    // 反结账: opens the closed days from the period's first date on again, after the user typed why.
    void reopenPeriod();

    // The settlement row under the last mouse press, or -1.
    int pressedRow() const { return pressed_.isValid() ? pressed_.row() : -1; }

signals:
    // 导出 / 打印 over the settlement list, and over the detail of the selected worker.
    void paySheetRequested(const settle::PaySheetRequest& request);
    // 工序产量 of the period for the workers listed.
    void itemOutputRequested(const QDate& first, const QDate& last, const QVector<int>& workerIds);
    void detailSheetRequested(const settle::DetailSheetRequest& request);
    // 工资条 and 每人一张 (format: 0 PNG, 1 JPEG, 2 PDF) over the workers the list shows, or the ones
    // selected in it when there are several.
    void paySlipsRequested(const settle::PaySlipRequest& request);
    void slipFilesRequested(const settle::PaySlipRequest& request, int format);

public:
    // The list's columns and texts for those workers, as the pay slips take them.
    settle::PaySlipRequest paySlipRequest() const;
    // 图表: the charts of the period for those workers; with worker set, his wage curve first.
    void showCharts(int worker = 0);

private:
    // The period as the two date boxes show it.
    QDate firstDate() const;
    QDate lastDate() const;
    QWidget* buildDateBar(QWidget* parent);
    QWidget* buildTotals(QWidget* parent);
    QWidget* buildDetail(QWidget* parent);
    void reload();
    void showClosedThrough();

    Shell& shell_;
    QWidget* toolbar_ = nullptr;
    QWidget* body_ = nullptr;
    QDateEdit* firstDateBox_ = nullptr;
    QDateEdit* lastDateBox_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* slipsButton_ = nullptr;
    QPushButton* slipFilesButton_ = nullptr;
    QPushButton* chartsButton_ = nullptr;
    QPushButton* curveButton_ = nullptr;
    QSplitter* splitter_ = nullptr;
    JobTypeTree* jobTypeTree_ = nullptr;
    QPushButton* paySheetButton_ = nullptr;
    QPushButton* carryButton_ = nullptr;
    QPushButton* itemOutputButton_ = nullptr;
    QPushButton* reasonTotalsButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* reopenButton_ = nullptr;
    QLabel* closedLabel_ = nullptr;  // 已结账到 …
    QLabel* totalsLabel_ = nullptr;
    ReportList* settlementList_ = nullptr;
    QLabel* detailNameLabel_ = nullptr;
    QPushButton* detailSheetButton_ = nullptr;
    ReportList* detailList_ = nullptr;
    bool hasNode_ = false;
    WorkerNode node_;
    // The lines the detail list shows, and whose they are (the worker selected in the settlement list).
    QVector<settle::DetailRow> detail_;
    int detailWorkerId_ = 0;
    QString detailWorker_;
    QDate detailFirst_, detailLast_;  // the period the lines were loaded for
    settle::Settlement settlement_;
    int arrowRow_ = -1;
    // The settlement row under the last mouse press; a reload forgets it.
    QPersistentModelIndex pressed_;
    QIcon rowIcons_[3];
};

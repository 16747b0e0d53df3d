/*
 * Totals each worker's pay over a chosen period and shows one worker's entries beside it. A tree
 * choice, a date change or changed records lead to reload(), which refills settlement_ and the
 * left list from the database. Selecting a row there fills detail_ and remembers the worker and
 * period it belongs to. The left list and settlement_.rows share their row numbers, and the
 * actions depend on that. Nothing loads until showNode has received a first node. Sheets, slips
 * and item output leave as signals, while charts, carrying over and closing the books are started
 * from here.
 */
#include "settle/settle_page.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "settle/charts_dialog.h"
#include "settle/report_list.h"
#include "settle/settle_icons.h"
#include "store/closing.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "core/texts.h"
#include "ui/busy.h"
#include "ui/command.h"
#include "ui/date_box.h"
#include "ui/first_start.h"
#include "ui/job_type_tree.h"
#include "ui/prompts.h"
#include "ui/search.h"
#include "ui/shell.h"
#include "ui/widgets.h"

namespace {

QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // The detail caption holds a worker's name, which is shown as typed, never read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The strip above a list: 40 pixels, the button 28 high from the top edge given.
QWidget* strip(QWidget* parent, const char* name, int top) {
    auto* s = new QWidget(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setFixedHeight(40);
    auto* row = new QHBoxLayout(s);
    // The margins leave exactly 28 pixels for the button whatever top is: 6 gives 6 below, 5 gives
    // 7 below.
    row->setContentsMargins(0, top, 6, 40 - 28 - top);
    row->setSpacing(0);
    return s;
}

}  // namespace

SettlePage::SettlePage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    // A hidden page rebuilds when it is entered; a shown one follows the file at once.
    connect(&shell_.file(), &PayrollFile::fileReplaced, this, [this] {
        // A new file brings its own workers, so the tree is rebuilt through enter(); a change of
        // records needs only reload().
        if (isVisible()) runCommand(shell_.mainWidget(), [this] { enter(); });
    });
    // Days and records outside the period change no sum the page shows.
    connect(&shell_.file(), &PayrollFile::recordsChanged, this, [this](const RecordsChange& change) {
        if (isVisible() && change.touches(firstDate(), lastDate()))
            runCommand(shell_.mainWidget(), [this] { reload(); });
    });
    // rowIcon draws its picture anew on each call, so the icons are kept for the many rows that
    // share them. Index 0 marks an ordinary row and 2 the row whose detail is shown.
    for (int i = 0; i < 3; ++i) {
        rowIcons_[i] = settle_icons::rowIcon(i);
    }
    toolbar_ = buildDateBar(this);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("pnlCountPage"));
    new FirstStartGuide(shell_, body_, "pnlFirstSettle",
                        QStringLiteral("结算要有员工和他们每天的工资记录，现在还没有员工。"));
    auto* body = new QHBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, body_);
    splitter_->setObjectName(QStringLiteral("spl3"));
    splitter_->setChildrenCollapsible(false);
    body->addWidget(splitter_);

    jobTypeTree_ = new JobTypeTree(splitter_);
    jobTypeTree_->setObjectName(QStringLiteral("tv2"));
    jobTypeTree_->setMinimumWidth(90);

    splitter_->addWidget(jobTypeTree_);
    splitter_->addWidget(buildTotals(splitter_));
    splitter_->addWidget(buildDetail(splitter_));
    // Only the detail pane has a stretch factor, so width gained by enlarging the window goes to
    // it and the tree and totals keep theirs.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 0);
    splitter_->setStretchFactor(2, 1);
    splitter_->setSizes({104, 412, 300});

    // These connections come after the panes are built because the slots use both lists, the
    // labels and the buttons. Setting up the widgets above therefore starts no load.
    connect(jobTypeTree_, &JobTypeTree::nodeChosen, this, &SettlePage::showNode);
    connect(firstDateBox_, &QDateEdit::dateChanged, this, &SettlePage::firstDateChanged);
    connect(lastDateBox_, &QDateEdit::dateChanged, this, &SettlePage::lastDateChanged);
    connect(settlementList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SettlePage::settlementRowSelected);
    connect(settlementList_, &ReportList::pressedAt, this, &SettlePage::pressSettlementRow);
    connect(searchButton_, &QPushButton::clicked, this, &SettlePage::searchNext);
    connect(searchBox_, &QLineEdit::returnPressed, this, &SettlePage::searchNext);
    setParts(toolbar_, body_);
}

QWidget* SettlePage::buildDateBar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("pnl6"));
    bar->setFixedHeight(41);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 5, 6, 5);
    row->setSpacing(6);
    auto makeDate = [&](const char* name, const QString& accessible) {
        auto* d = new DateBox(bar);
        d->setObjectName(QString::fromLatin1(name));
        d->setAccessibleName(accessible);
        return d;
    };
    firstDateBox_ = makeDate("dtp2", QStringLiteral("结算开始日期"));
    lastDateBox_ = makeDate("dtp3", QStringLiteral("结算结束日期"));
    searchBox_ = searchBox(bar, "edtSearch3", 120);
    searchButton_ = namedButton(bar, "btnSearch3", QStringLiteral("搜  索 (Enter)"));
    searchButton_->setAccessibleName(QStringLiteral("搜索"));

    row->addWidget(label(QStringLiteral("结算日期 :"), bar));
    row->addWidget(firstDateBox_);
    row->addWidget(label(QStringLiteral("至"), bar));
    row->addWidget(lastDateBox_);
    row->addSpacing(24);
    row->addWidget(searchBox_);
    row->addWidget(searchButton_);
    row->addSpacing(24);

    const QString whose = QStringLiteral("（列表中的全部工人；选中多人时为选中的工人）");
    slipsButton_ = namedButton(bar, "btnSlips", QStringLiteral("工资条"));
    slipsButton_->setToolTip(QStringLiteral("每人一条工资条，打印后沿虚线剪开") + whose);
    // The request is put together at the click, so it reflects the selection, the dates and the
    // hidden columns of that moment.
    connect(slipsButton_, &QPushButton::clicked, this, [this] { emit paySlipsRequested(paySlipRequest()); });
    slipFilesButton_ = namedButton(bar, "btnSlipFiles", QStringLiteral("每人一张"));
    slipFilesButton_->setToolTip(QStringLiteral("每人一个文件，可发到手机上查看") + whose);
    auto* formats = new QMenu(slipFilesButton_);
    formats->setObjectName(QStringLiteral("pmSlipFiles"));
    const char* const names[] = {"actSlipPng", "actSlipJpeg", "actSlipPdf"};
    const QString captions[] = {QStringLiteral("PNG 图片"), QStringLiteral("JPEG 图片"), QStringLiteral("PDF 文件")};
    // The index is what slipFilesRequested carries: 0 for PNG, 1 for JPEG, 2 for PDF. Both arrays
    // and the receiver of the signal must keep this order.
    for (int format = 0; format < 3; ++format) {
        QAction* a = formats->addAction(captions[format]);
        a->setObjectName(QString::fromLatin1(names[format]));
        connect(a, &QAction::triggered, this, [this, format] { emit slipFilesRequested(paySlipRequest(), format); });
    }
    slipFilesButton_->setMenu(formats);
    chartsButton_ = namedButton(bar, "btnCharts", QStringLiteral("图表"));
    chartsButton_->setToolTip(QStringLiteral("本期的工资和工作量图表") + whose);
    // The lambda drops the checked flag of clicked, which would otherwise convert to a number and
    // arrive as the worker id.
    connect(chartsButton_, &QPushButton::clicked, this, [this] { showCharts(); });
    row->addWidget(slipsButton_);
    row->addWidget(slipFilesButton_);
    row->addWidget(chartsButton_);
    row->addSpacing(24);
    closeButton_ = namedButton(bar, "btnCloseBooks", QStringLiteral("结账"));
    closeButton_->setToolTip(QStringLiteral("结账到结算的结束日期：这一天及以前的工资、奖罚和借支都不能再修改"));
    connect(closeButton_, &QPushButton::clicked, this, &SettlePage::closePeriod);
    reopenButton_ = namedButton(bar, "btnReopenBooks", QStringLiteral("反结账"));
    reopenButton_->setToolTip(QStringLiteral("从结算的开始日期起重新打开已结账的日期，需要填写原因"));
    connect(reopenButton_, &QPushButton::clicked, this, &SettlePage::reopenPeriod);
    row->addWidget(closeButton_);
    row->addWidget(reopenButton_);
    closedLabel_ = label(QString(), bar);
    closedLabel_->setObjectName(QStringLiteral("lblClosedThrough"));
    closedLabel_->setStyleSheet(QStringLiteral("color: #1f4e8c;"));
    row->addWidget(closedLabel_);
    row->addStretch(1);
    return bar;
}

QWidget* SettlePage::buildTotals(QWidget* parent) {
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("pnlTotals"));
    auto* col = new QVBoxLayout(area);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    QWidget* head = strip(area, "pnlHe1", 6);
    // The cast relies on strip() having installed a QHBoxLayout; another kind of layout there
    // would make it invalid.
    auto* row = static_cast<QHBoxLayout*>(head->layout());
    auto* caption = label(QStringLiteral("总发放表"), head);
    caption->setObjectName(QStringLiteral("lblZff"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFixedWidth(88);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    // The report is built elsewhere; the button only holds its place here.
    paySheetButton_ = namedButton(head, "btnPr1", QStringLiteral("导出 / 打印"));
    paySheetButton_->setFixedSize(127, 28);
    paySheetButton_->setAccessibleName(QStringLiteral("导出 / 打印总发放表"));
    totalsLabel_ = label(QStringLiteral("合计:"), head);
    totalsLabel_->setObjectName(QStringLiteral("lblHe1"));
    totalsLabel_->setFont(bold);
    // Room for a workshop's month, so that the buttons beside it never squeeze the total out of sight.
    totalsLabel_->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("实发合计：123,456.78")));
    row->addWidget(caption);
    row->addWidget(paySheetButton_);
    // The pay sheet takes the loaded rows whole, and the item output below takes all their worker
    // ids. Unlike the slips and charts, neither looks at the selection.
    connect(paySheetButton_, &QPushButton::clicked, this, [this] {
        emit paySheetRequested({firstDate(), lastDate(), settlement_.rows});
    });
    carryButton_ = namedButton(head, "btnCarry", QStringLiteral("结转下期"));
    carryButton_->setFixedHeight(28);
    carryButton_->setToolTip(QStringLiteral("借支超过应发的员工：本期记还款使实发为 0，未扣完的部分记为下期的借支"));
    connect(carryButton_, &QPushButton::clicked, this, &SettlePage::carryOver);
    row->addSpacing(6);
    row->addWidget(carryButton_);
    itemOutputButton_ = namedButton(head, "btnItemOutput", QStringLiteral("工序产量"));
    itemOutputButton_->setFixedHeight(28);
    itemOutputButton_->setToolTip(QStringLiteral("所列员工本期的工序明细按工序（及每人）合计的数量和金额，可预览、打印和导出"));
    connect(itemOutputButton_, &QPushButton::clicked, this,
            [this] { emit itemOutputRequested(firstDate(), lastDate(), settlement_.workerIds()); });
    row->addSpacing(6);
    row->addWidget(itemOutputButton_);
    row->addSpacing(10);
    row->addWidget(totalsLabel_, 1);
    col->addWidget(head);

    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    const QStringList captions = settle::settlementColumns();
    // Indexed by caption, so there must be at least one width for each entry of
    // settlementColumns(). A column added there needs its width here too.
    const int widths[] = {60, 60, 68, 45, 45, 45, 70};
    QVector<ReportList::Column> columns = {{QStringLiteral("序号"), 40, left}};
    // The row number was put in first, so caption c stands in list column c + 1. The first caption
    // is aligned left, the figures after it right.
    for (int c = 0; c < captions.size(); ++c) columns.push_back({captions[c], widths[c], c == 0 ? left : right});
    settlementList_ = new ReportList(columns, area);
    settlementList_->setObjectName(QStringLiteral("lv3"));
    // Ctrl and Shift pick several workers for the pay slips and the charts; the detail shows the first.
    settlementList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    settlementList_->setAccessibleName(QStringLiteral("总发放表"));
    col->addWidget(settlementList_, 1);
    return area;
}

QWidget* SettlePage::buildDetail(QWidget* parent) {
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("pnlDetail"));
    auto* col = new QVBoxLayout(area);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    QWidget* head = strip(area, "pnlMx", 5);
    auto* row = static_cast<QHBoxLayout*>(head->layout());
    detailNameLabel_ = label(settle::detailTitle({}, false), head);
    detailNameLabel_->setObjectName(QStringLiteral("lblMxName"));
    detailNameLabel_->setAlignment(Qt::AlignCenter);
    detailNameLabel_->setFixedWidth(122);
    QFont bold = detailNameLabel_->font();
    bold.setBold(true);
    detailNameLabel_->setFont(bold);
    // The report is built elsewhere; the button is enabled only while a worker is shown.
    detailSheetButton_ = namedButton(head, "btnPr2", QStringLiteral("导出 / 打印"));
    detailSheetButton_->setFixedSize(124, 28);
    detailSheetButton_->setAccessibleName(QStringLiteral("导出 / 打印个人明细表"));
    detailSheetButton_->setEnabled(false);
    reasonTotalsButton_ = namedButton(head, "btnReasonTotals", QStringLiteral("按原因合计"));
    reasonTotalsButton_->setFixedHeight(28);
    connect(reasonTotalsButton_, &QPushButton::clicked, this, &SettlePage::showReasonTotals);
    row->addWidget(detailNameLabel_);
    row->addWidget(detailSheetButton_);
    row->addSpacing(6);
    row->addWidget(reasonTotalsButton_);
    curveButton_ = namedButton(head, "btnCurve", QStringLiteral("工资曲线"));
    curveButton_->setFixedHeight(28);
    curveButton_->setToolTip(QStringLiteral("这名工人本期每天的工资"));
    curveButton_->setEnabled(false);
    // detailWorkerId_ keeps the last worker loaded even after the selection is gone, so the
    // selected row is checked before it is used. The detail sheet button below does the same.
    connect(curveButton_, &QPushButton::clicked, this, [this] {
        if (settlementList_->selectedRow() >= 0) showCharts(detailWorkerId_);
    });
    row->addSpacing(6);
    row->addWidget(curveButton_);
    connect(detailSheetButton_, &QPushButton::clicked, this, [this] {
        if (settlementList_->selectedRow() >= 0)
            emit detailSheetRequested({detailWorkerId_, detailWorker_, detailFirst_, detailLast_, detail_});
    });
    row->addStretch(1);
    col->addWidget(head);

    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    // Narrow enough that on a 1024 x 768 screen the explanation still shows beside the others.
    detailList_ = new ReportList({{QStringLiteral("日期"), 94, left},
                                  {QStringLiteral("类型"), 50, left},
                                  {QStringLiteral("工作量"), 50, right},
                                  {QStringLiteral("金额"), 60, right},
                                  {QStringLiteral("借支"), 56, right},
                                  {QStringLiteral("说明"), 0, left}},
                                 area);
    detailList_->setObjectName(QStringLiteral("lv4"));
    // The widest billing method a day shows, whole beside the cell's margins.
    detailList_->setColumnWidth(
        1, std::max(50, detailList_->fontMetrics().horizontalAdvance(QStringLiteral("计件(明细)")) + 14));
    // 借支 shows only for a period that has advances; until a worker is shown it leaves 说明 its room.
    detailList_->setColumnHidden(4, true);
    // The explanation takes what is left, however little: no scroll bar for a few pixels.
    detailList_->horizontalHeader()->setMinimumSectionSize(40);
    detailList_->setAccessibleName(QStringLiteral("个人明细表"));
    col->addWidget(detailList_, 1);
    return area;
}

// Each setDate that changes its box triggers a reload of its own. Before the first node is shown
// these end at the hasNode_ check; later the first of them still runs with the old end date.
void SettlePage::setInitialRange(const QDate& first, const QDate& last) {
    firstDateBox_->setDate(first);
    lastDateBox_->setDate(last);
}

void SettlePage::enter() {
    loadJobTypeTree();
}

QString SettlePage::enteredStatus() const {
    return QStringLiteral("进入结算打印界面，可以打印工资发放表、员工的个人明细表");
}

void SettlePage::loadJobTypeTree() {
    // The current node is handed on directly, so the lists load without waiting for the tree to
    // report a choice.
    jobTypeTree_->setNodes(loadWorkerNodes(shell_.db()));
    showNode(jobTypeTree_->currentNode());
}

// hasNode_ must be set before reload(), since reloadSettlement returns at once without it.
void SettlePage::showNode(const WorkerNode& node) {
    hasNode_ = true;
    node_ = node;
    reload();
}

void SettlePage::firstDateChanged() {
    reload();
}
void SettlePage::lastDateChanged() {
    reload();
}

// Tree choices, date changes and changed records all end here, so a step that belongs to every
// refresh goes into reloadSettlement.
void SettlePage::reload() {
    runCommand(shell_.mainWidget(), [this] { reloadSettlement(); });
}

void SettlePage::reloadSettlement() {
    // The rows are about to be removed, so the remembered press would point at nothing.
    pressed_ = QPersistentModelIndex();
    if (!hasNode_) return;
    showClosedThrough();
    BusyCursor busy;
    // Lets the busy state be painted before the load blocks the window. User input is held back,
    // so a click cannot start a second load from inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ProgressRun progress(shell_.progressBar());

    // Everything of the previous load goes first, so a failed load leaves an empty list and no stale
    // totals under the new period.
    settlementList_->clearSelection();
    settlementList_->setRowCount(0);
    arrowRow_ = -1;
    // loadDetail leaves the old lines standing when no row is selected, so they are removed here.
    detailList_->setRowCount(0);
    settlement_ = {};
    totalsLabel_->setText(QStringLiteral("合计:"));

    settlement_ = settle::loadSettlement(shell_.db(), node_, firstDateBox_->date(), lastDateBox_->date(),
                                         [&progress] { progress.step(); });

    settlementList_->setUpdatesEnabled(false);
    // Column 0 is the row number, so the last caption's column equals the number of captions: with
    // seven captions, net pay is column 7 and the advances are column 6.
    const int netColumn = int(settle::settlementColumns().size());
    int owing = 0;
    for (int i = 0; i < settlement_.rows.size(); ++i) {
        const settle::SettlementRow& r = settlement_.rows[i];
        // List row i and settlement_.rows[i] must stay the same worker. The detail, the
        // carry-over, the reason totals, the slips and the charts look workers up by row number,
        // so sorting or filtering the list alone would mix them up.
        settlementList_->addRow(rowIcons_[0], QString::number(i + 1), r.cells());
        // The wage cell is addressed as column 3, the third caption after the row number.
        // Reordering settlementColumns() means changing this number as well.
        if (!r.monthlyWageRepeated.isEmpty()) {
            // The base wage holds the monthly wage paid more than once: marked in red, the months named.
            QTableWidgetItem* wage = settlementList_->item(i, 3);
            wage->setForeground(QColor(176, 0, 0));
            wage->setToolTip(QStringLiteral("%1 的月固定工资录入了不止一次，请核对")
                                 .arg(r.monthlyWageRepeated.join(QStringLiteral("、"))));
        }
        // Everything below is for workers who owe; a step meant for each row has to stand above
        // this line.
        if (!r.owes()) continue;
        // A negative pay is money the worker owes: it must not pass for a small figure in the list.
        ++owing;
        QTableWidgetItem* net = settlementList_->item(i, netColumn);
        net->setForeground(QColor(200, 0, 0));
        QFont bold = net->font();
        bold.setBold(true);
        net->setFont(bold);
        // The sign is turned for the reader: a net pay of -120 is shown as 120 still owed.
        net->setToolTip(QStringLiteral("借支超过应发，尚欠 %1；可用“结转下期”转到下期扣还")
                            .arg(texts::money(-r.netPay)));
    }
    // Hiding the advances column also takes it off the pay slips, since paySlipRequest copies only
    // the columns that are not hidden.
    settlementList_->setColumnHidden(netColumn - 1, !settlement_.hasAdvances());
    settlementList_->setUpdatesEnabled(true);
    totalsLabel_->setText(settlement_.totalText() +
                          (owing > 0 ? QStringLiteral("（%1 人借支超过应发）").arg(owing) : QString()));
}

// Moves the arrow and then loads the detail. Going from row 2 to row 5 gives row 2 the person
// picture again, row 5 the arrow, and sets arrowRow_ to 5. With several rows selected, the first
// one reported counts.
void SettlePage::settlementRowSelected() {
    const int row = settlementList_->selectedRow();
    // The old arrow row is checked against the row count because the list may have been emptied or
    // become shorter since.
    if (arrowRow_ >= 0 && arrowRow_ < settlementList_->rowCount() && arrowRow_ != row)
        settlementList_->item(arrowRow_, 0)->setIcon(rowIcons_[0]);
    if (row >= 0) settlementList_->item(row, 0)->setIcon(rowIcons_[2]);
    arrowRow_ = row;
    runCommand(shell_.mainWidget(), [this] { loadDetail(); });
}

void SettlePage::loadDetail() {
    const int row = settlementList_->selectedRow();
    if (row < 0 || row >= settlement_.rows.size()) {
        detailNameLabel_->setText(settle::detailTitle({}, false));
        detailSheetButton_->setEnabled(false);
        curveButton_->setEnabled(false);
        return;
    }
    detailSheetButton_->setEnabled(true);
    curveButton_->setEnabled(true);
    BusyCursor busy;
    // A reference into settlement_, valid only until the next load replaces the rows; nothing that
    // reloads may run while it is in use.
    const settle::SettlementRow& worker = settlement_.rows[row];
    detailNameLabel_->setText(settle::detailTitle(worker.shownName(), true));
    detailList_->setRowCount(0);
    // The period is stored with the detail and sent along with the sheet, so the sheet names the
    // dates its lines were loaded for, not whatever the date boxes say at the click.
    detailFirst_ = firstDateBox_->date();
    detailLast_ = lastDateBox_->date();
    detail_ = settle::loadPersonalDetail(shell_.db(), worker.workerId, detailFirst_, detailLast_);
    detailWorkerId_ = worker.workerId;
    detailWorker_ = worker.shownName();
    detailList_->setUpdatesEnabled(false);
    const bool advances = settle::anyAdvance(detail_);
    for (const settle::DetailRow& line : std::as_const(detail_)) {
        QStringList cells = line.cells(true);
        detailList_->addRow(rowIcons_[0], line.dateText(), cells);
    }
    // The column follows the worker shown: one without advances in the period leaves its width to
    // the explanation, even if others in the list have some.
    detailList_->setColumnHidden(4, !advances);
    detailList_->setUpdatesEnabled(true);
}

void SettlePage::pressSettlementRow(const QModelIndex& index) {
    // A persistent index stays with its row when other rows come or go and turns invalid when its
    // own row is removed. A press on empty space stores an invalid one.
    pressed_ = QPersistentModelIndex(index);
}

void SettlePage::searchNext() {
    const int index =
        nextMatch(settlementList_->rowCount(), settlementList_->selectedRow(), searchBox_->text(),
                  [this](int row) { return settlementList_->text(row, 1); });
    // Without a match the selection and the detail stay as they are.
    if (index < 0) return;
    // The change of selection also moves the arrow and loads the found worker's detail.
    settlementList_->selectOnly(index);
    settlementList_->setFocus();
    // Focus ends in the search box, so pressing Enter again runs the next search from the row just
    // selected.
    searchBox_->setFocus();
}

void SettlePage::carryOver() {
    runCommand(shell_.mainWidget(), [this] {
        QVector<int> ids;
        QStringList lines;
        // With a selected row only that worker is considered, and of several only the first
        // reported; without one, everybody in the list. Either way, those who do not owe are left
        // out.
        const int selected = settlementList_->selectedRow();
        for (int i = 0; i < settlement_.rows.size(); ++i) {
            const settle::SettlementRow& r = settlement_.rows[i];
            if ((selected < 0 || i == selected) && r.owes()) {
                ids.push_back(r.workerId);
                lines << QStringLiteral("%1　%2").arg(r.name, texts::money(-r.netPay));
            }
        }
        if (ids.isEmpty()) {
            Prompts::notice(shell_.mainWidget(), selected < 0 ? QStringLiteral("列表中没有借支超过应发的员工。")
                                                               : QStringLiteral("选中的员工借支没有超过应发，无需结转。"));
            return;
        }
        // The next period is taken to start the day after this one ends: an end date of 31 May
        // puts the new advance on 1 June.
        const QDate next = lastDate().addDays(1);
        const QString question =
            QStringLiteral("以下员工本期借支超过应发，未扣完的部分将结转到下期：\n%1\n\n"
                           "本期 %2 记一笔还款，实发变为 0；下期 %3 记一笔同样金额的借支。是否继续？")
                .arg(lines.join(QLatin1Char('\n')), texts::shortDate(lastDate()), texts::shortDate(next));
        // No is the default, and an answer other than Yes leaves the books untouched.
        if (Prompts::question(shell_.mainWidget(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
            QMessageBox::Yes)
            return;
        // The list is not reloaded here; a recordsChanged signal that touches the shown period
        // does that.
        settle::carryOver(shell_.db(), ids, firstDate(), lastDate());
    });
}

void SettlePage::showClosedThrough() {
    const QDate through = closing::closedThrough(shell_.db());
    // An invalid date means that nothing is closed, and the label is then left empty.
    closedLabel_->setText(through.isValid() ? QStringLiteral("已结账到 %1").arg(texts::shortDate(through)) : QString());
}

void SettlePage::closePeriod() {
    runCommand(shell_.mainWidget(), [this] {
        // The end date is read once, so the question, the closing and the status text name the
        // same day. The start date plays no part: closing covers everything up to and including
        // this day.
        const QDate through = lastDate();
        const QString question =
            QStringLiteral("结账到 %1（含当天）：这一天及以前的工资、奖罚和借支都不能再修改，"
                           "以后的更正只能记在 %2 或以后的日期。\n是否结账到 %1？")
                .arg(texts::shortDate(through), texts::shortDate(through.addDays(1)));
        if (Prompts::question(shell_.mainWidget(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
            QMessageBox::Yes)
            return;
        closing::close(shell_.db(), through);
        showClosedThrough();
        shell_.setStatusText(QStringLiteral("已结账到 %1。").arg(texts::shortDate(through)));
    });
}

void SettlePage::reopenPeriod() {
    runCommand(shell_.mainWidget(), [this] {
        const QDate from = firstDate();
        const QDate through = closing::closedThrough(shell_.db());
        // Reopening needs at least one closed day on or after the start date. Closed through 31
        // May, a start of 31 May passes and 1 June does not.
        if (!through.isValid() || from > through) {
            Prompts::notice(shell_.mainWidget(),
                            through.isValid()
                                ? QStringLiteral("只结账到 %1，%2 及以后没有结账，不用反结账。")
                                      .arg(texts::shortDate(through), texts::shortDate(from))
                                : QStringLiteral("还没有结账，不用反结账。"));
            return;
        }
        const QString reason = Prompts::typedText(
            shell_.mainWidget(),
            QStringLiteral("反结账：从 %1 起重新打开已结账的日期（现在结账到 %2）。\n请填写原因（记入操作日志）：")
                .arg(texts::shortDate(from), texts::shortDate(through)));
        // A null answer ends without a word, while an empty or blank one gets the notice first.
        // The books are reopened only with a reason, which is passed on as typed, untrimmed.
        if (reason.trimmed().isEmpty()) {
            if (!reason.isNull())
                Prompts::notice(shell_.mainWidget(), QStringLiteral("没有填写原因，没有反结账。"));
            return;
        }
        closing::reopen(shell_.db(), from, reason);
        showClosedThrough();
        shell_.setStatusText(QStringLiteral("已从 %1 起反结账。").arg(texts::shortDate(from)));
    });
}

void SettlePage::showReasonTotals() {
    runCommand(shell_.mainWidget(), [this] {
        // With several rows selected this sums just the first one reported, the worker the detail
        // shows, unlike the slips and charts. Without a selection it sums the workers listed,
        // under the node's caption.
        const int row = settlementList_->selectedRow();
        QVector<int> ids;
        QString whose;
        if (row >= 0 && row < settlement_.rows.size()) {
            ids = {settlement_.rows[row].workerId};
            whose = settlement_.rows[row].name;
        } else {
            ids = settlement_.workerIds();
            whose = node_.caption;
            // No worker in the list: nothing of anyone's is summed, not everyone's.
            if (ids.isEmpty()) ids = {0};
        }
        const QVector<settle::ReasonTotal> totals =
            settle::totalsByReason(shell_.db(), ids, firstDate(), lastDate());
        Prompts::notice(shell_.mainWidget(), QStringLiteral("%1 %2 至 %3 的奖罚按原因合计：\n\n%4")
                                                  .arg(whose, texts::shortDate(firstDate()),
                                                       texts::shortDate(lastDate()),
                                                       settle::reasonTotalsText(totals)));
    });
}

QDate SettlePage::firstDate() const {
    return firstDateBox_->date();
}

QDate SettlePage::lastDate() const {
    return lastDateBox_->date();
}

namespace {

// The rows the pay slips and charts cover: the selected ones when there are several, else every row.
QVector<int> coveredRows(const ReportList& list) {
    QVector<int> rows;
    const QModelIndexList selected = list.selectionModel()->selectedRows();
    // One selected row still means the whole list, because a single selection is how a worker's
    // detail is opened. With ten rows, selecting one covers ten and selecting three covers three.
    if (selected.size() > 1) {
        for (const QModelIndex& i : selected) rows.push_back(i.row());
        // selectedRows follows the order of the selection ranges, so sorting brings the workers
        // back into the order of the list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    for (int r = 0; r < list.rowCount(); ++r) rows.push_back(r);
    return rows;
}

}  // namespace

// Copies the texts from the list instead of formatting the figures again, so a slip shows exactly
// what the page shows. workerIds and cells grow together, one entry per worker, and each cells
// entry follows the order of columns.
settle::PaySlipRequest SettlePage::paySlipRequest() const {
    settle::PaySlipRequest request{firstDate(), lastDate(), {}, {}, {}};
    // The columns the list shows, as it shows them: a hidden one (借支 in a period without advances) is
    // not on the slips either.
    QVector<int> shown;
    // Starts at 1 because the row number belongs to the list and not to a slip.
    for (int c = 1; c < settlementList_->columnCount(); ++c)
        if (!settlementList_->isColumnHidden(c)) shown << c;
    for (int c : shown) request.columns << settlementList_->horizontalHeaderItem(c)->text();
    for (int r : coveredRows(*settlementList_)) {
        if (r >= settlement_.rows.size()) continue;
        request.workerIds.push_back(settlement_.rows[r].workerId);
        QStringList cells;
        for (int c : shown) cells << settlementList_->text(r, c);
        request.cells.push_back(cells);
    }
    return request;
}

void SettlePage::showCharts(int worker) {
    if (!hasNode_) return;
    settle::ChartScope scope{node_, {}, firstDate(), lastDate()};
    // The ids are filled only for a selection of several rows. With none or one selected they stay
    // empty, so the scope is described by the node alone and the caption is the node's; with
    // three, it holds three ids and the caption gives that number.
    if (settlementList_->selectionModel()->selectedRows().size() > 1)
        for (int r : coveredRows(*settlementList_)) scope.workerIds.push_back(settlement_.rows.value(r).workerId);
    QString caption = node_.caption;
    if (!scope.workerIds.isEmpty()) caption = QStringLiteral("选中的 %1 名工人").arg(scope.workerIds.size());
    // The name comes from detailWorker_, so a worker other than 0 must be the one the detail was
    // loaded for, as the curve button passes it.
    ChartsDialog::run(shell_.mainWidget(), shell_.db(), scope, caption, worker, worker ? detailWorker_ : QString());
}

#include "settle/settle_page.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "settle/report_list.h"
#include "settle/settle_icons.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "ui/busy.h"
#include "ui/command.h"
#include "ui/job_type_tree.h"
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
    row->setContentsMargins(0, top, 6, 40 - 28 - top);
    row->setSpacing(0);
    return s;
}

}  // namespace

SettlePage::SettlePage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    // A hidden page rebuilds when it is entered; a shown one follows the file at once.
    connect(&shell_.file(), &PayrollFile::fileReplaced, this, [this] {
        if (isVisible()) runCommand(shell_.mainWidget(), [this] { enter(); });
    });
    // Days and records outside the period change no sum the page shows.
    connect(&shell_.file(), &PayrollFile::recordsChanged, this, [this](const RecordsChange& change) {
        if (isVisible() && change.touches(firstDate(), lastDate()))
            runCommand(shell_.mainWidget(), [this] { reload(); });
    });
    for (int i = 0; i < 3; ++i) {
        rowIcons_[i] = settle_icons::rowIcon(i);
    }
    toolbar_ = buildDateBar(this);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("pnlCountPage"));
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
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 0);
    splitter_->setStretchFactor(2, 1);
    splitter_->setSizes({104, 412, 300});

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
        auto* d = new QDateEdit(bar);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        d->setCalendarPopup(true);
        d->setAccessibleName(accessible);
        d->setMinimumWidth(110);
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
    totalsLabel_->setMinimumWidth(40);
    row->addWidget(caption);
    row->addWidget(paySheetButton_);
    connect(paySheetButton_, &QPushButton::clicked, this, [this] {
        emit paySheetRequested({firstDate(), lastDate(), settlement_.rows});
    });
    row->addSpacing(10);
    row->addWidget(totalsLabel_, 1);
    col->addWidget(head);

    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    settlementList_ = new ReportList({{QStringLiteral("序号"), 40, left},
                                      {QStringLiteral("姓名"), 60, left},
                                      {QStringLiteral("工作量"), 60, right},
                                      {QStringLiteral("基本工资"), 68, right},
                                      {QStringLiteral("奖励"), 45, right},
                                      {QStringLiteral("扣罚"), 45, right},
                                      {QStringLiteral("实发工资"), 70, right}},
                                     area);
    settlementList_->setObjectName(QStringLiteral("lv3"));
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
    row->addWidget(detailNameLabel_);
    row->addWidget(detailSheetButton_);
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
                                  {QStringLiteral("说明"), 0, left}},
                                 area);
    detailList_->setObjectName(QStringLiteral("lv4"));
    // The explanation takes what is left, however little: no scroll bar for a few pixels.
    detailList_->horizontalHeader()->setMinimumSectionSize(40);
    detailList_->setAccessibleName(QStringLiteral("个人明细表"));
    col->addWidget(detailList_, 1);
    return area;
}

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
    jobTypeTree_->setNodes(loadWorkerNodes(shell_.db()));
    showNode(jobTypeTree_->currentNode());
}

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

void SettlePage::reload() {
    runCommand(shell_.mainWidget(), [this] { reloadSettlement(); });
}

void SettlePage::reloadSettlement() {
    pressed_ = QPersistentModelIndex();
    if (!hasNode_) return;
    BusyCursor busy;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ProgressRun progress(shell_.progressBar());

    // Everything of the previous load goes first, so a failed load leaves an empty list and no stale
    // totals under the new period.
    settlementList_->clearSelection();
    settlementList_->setRowCount(0);
    arrowRow_ = -1;
    detailList_->setRowCount(0);
    settlement_ = {};
    totalsLabel_->setText(QStringLiteral("合计:"));

    settlement_ = settle::loadSettlement(shell_.db(), node_, firstDateBox_->date(), lastDateBox_->date(),
                                         [&progress] { progress.step(); });

    settlementList_->setUpdatesEnabled(false);
    for (int i = 0; i < settlement_.rows.size(); ++i)
        settlementList_->addRow(rowIcons_[0], QString::number(i + 1), settlement_.rows[i].cells());
    settlementList_->setUpdatesEnabled(true);
    totalsLabel_->setText(settlement_.totalText());
}

void SettlePage::settlementRowSelected() {
    const int row = settlementList_->selectedRow();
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
        return;
    }
    detailSheetButton_->setEnabled(true);
    BusyCursor busy;
    const settle::SettlementRow& worker = settlement_.rows[row];
    detailNameLabel_->setText(settle::detailTitle(worker.shownName(), true));
    detailList_->setRowCount(0);
    detailFirst_ = firstDateBox_->date();
    detailLast_ = lastDateBox_->date();
    detail_ = settle::loadPersonalDetail(shell_.db(), worker.workerId, detailFirst_, detailLast_);
    detailWorkerId_ = worker.workerId;
    detailWorker_ = worker.shownName();
    detailList_->setUpdatesEnabled(false);
    for (const settle::DetailRow& line : std::as_const(detail_))
        detailList_->addRow(rowIcons_[0], line.dateText(), line.cells());
    detailList_->setUpdatesEnabled(true);
}

void SettlePage::pressSettlementRow(const QModelIndex& index) {
    pressed_ = QPersistentModelIndex(index);
}

void SettlePage::searchNext() {
    const int index =
        nextMatch(settlementList_->rowCount(), settlementList_->selectedRow(), searchBox_->text(),
                  [this](int row) { return settlementList_->text(row, 1); });
    if (index < 0) return;
    settlementList_->selectOnly(index);
    settlementList_->setFocus();
    searchBox_->setFocus();
}

QDate SettlePage::firstDate() const {
    return firstDateBox_->date();
}

QDate SettlePage::lastDate() const {
    return lastDateBox_->date();
}

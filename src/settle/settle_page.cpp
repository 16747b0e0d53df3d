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

#include "ui/busy.h"
#include "ui/command.h"
#include "ui/shell.h"
#include "ui/widgets.h"
#include "settle/report_list.h"
#include "settle/settle_icons.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "ui/job_type_tree.h"
#include "ui/search.h"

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

SettlePage::SettlePage(Shell& shell, QWidget* parent) : QObject(parent), shell_(shell) {
    // A hidden page rebuilds when it is entered; a shown one follows the file at once.
    connect(&shell_.file(), &PayrollFile::fileReplaced, this, [this] {
        if (pnlCountPage && pnlCountPage->isVisible()) runCommand(shell_.mainWidget(), [this] { enterPage(); });
    });
    connect(&shell_.file(), &PayrollFile::recordsChanged, this, [this] {
        if (pnlCountPage && pnlCountPage->isVisible()) reload();
    });
    for (int i = 0; i < 3; ++i) {
        rowIcons_[i] = settle_icons::rowIcon(i);
    }
    pnl6 = buildDateBar(parent);

    pnlCountPage = new QWidget(parent);
    pnlCountPage->setObjectName(QStringLiteral("pnlCountPage"));
    auto* body = new QHBoxLayout(pnlCountPage);
    body->setContentsMargins(0, 0, 0, 0);
    spl3 = new QSplitter(Qt::Horizontal, pnlCountPage);
    spl3->setObjectName(QStringLiteral("spl3"));
    spl3->setChildrenCollapsible(false);
    body->addWidget(spl3);

    tv2 = new JobTypeTree(spl3);
    tv2->setObjectName(QStringLiteral("tv2"));
    tv2->setMinimumWidth(90);

    spl3->addWidget(tv2);
    spl3->addWidget(buildTotals(spl3));
    spl3->addWidget(buildDetail(spl3));
    spl3->setStretchFactor(0, 0);
    spl3->setStretchFactor(1, 0);
    spl3->setStretchFactor(2, 1);
    spl3->setSizes({104, 412, 300});

    connect(tv2, &JobTypeTree::nodeChosen, this, &SettlePage::showNode);
    connect(dtp2, &QDateEdit::dateChanged, this, &SettlePage::firstDateChanged);
    connect(dtp3, &QDateEdit::dateChanged, this, &SettlePage::lastDateChanged);
    connect(lv3->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SettlePage::settlementRowSelected);
    connect(lv3, &ReportList::pressedAt, this, &SettlePage::pressSettlementRow);
    connect(btnSearch3, &QPushButton::clicked, this, &SettlePage::searchNext);
    connect(edtSearch3, &QLineEdit::returnPressed, this, &SettlePage::searchNext);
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
    dtp2 = makeDate("dtp2", QStringLiteral("结算开始日期"));
    dtp3 = makeDate("dtp3", QStringLiteral("结算结束日期"));
    edtSearch3 = searchBox(bar, "edtSearch3", 120);
    btnSearch3 = namedButton(bar, "btnSearch3", QStringLiteral("搜  索 (Enter)"));
    btnSearch3->setAccessibleName(QStringLiteral("搜索"));

    row->addWidget(label(QStringLiteral("结算日期 :"), bar));
    row->addWidget(dtp2);
    row->addWidget(label(QStringLiteral("至"), bar));
    row->addWidget(dtp3);
    row->addSpacing(24);
    row->addWidget(edtSearch3);
    row->addWidget(btnSearch3);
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
    btnPr1 = namedButton(head, "btnPr1", QStringLiteral("导出 / 打印"));
    btnPr1->setFixedSize(127, 28);
    btnPr1->setAccessibleName(QStringLiteral("导出 / 打印总发放表"));
    lblHe1 = label(QStringLiteral("合计:"), head);
    lblHe1->setObjectName(QStringLiteral("lblHe1"));
    lblHe1->setFont(bold);
    lblHe1->setMinimumWidth(40);
    row->addWidget(caption);
    row->addWidget(btnPr1);
    connect(btnPr1, &QPushButton::clicked, this, &SettlePage::paySheetRequested);
    row->addSpacing(10);
    row->addWidget(lblHe1, 1);
    col->addWidget(head);

    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    lv3 = new ReportList({{QStringLiteral("序号"), 40, left},
                          {QStringLiteral("姓名"), 60, left},
                          {QStringLiteral("工作量"), 60, right},
                          {QStringLiteral("基本工资"), 68, right},
                          {QStringLiteral("奖励"), 45, right},
                          {QStringLiteral("扣罚"), 45, right},
                          {QStringLiteral("实发工资"), 70, right}},
                         area);
    lv3->setObjectName(QStringLiteral("lv3"));
    lv3->setAccessibleName(QStringLiteral("总发放表"));
    col->addWidget(lv3, 1);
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
    lblMxName = label(settle::detailTitle({}, false), head);
    lblMxName->setObjectName(QStringLiteral("lblMxName"));
    lblMxName->setAlignment(Qt::AlignCenter);
    lblMxName->setFixedWidth(122);
    QFont bold = lblMxName->font();
    bold.setBold(true);
    lblMxName->setFont(bold);
    // The report is built elsewhere; the button is enabled only while a worker is shown.
    btnPr2 = namedButton(head, "btnPr2", QStringLiteral("导出 / 打印"));
    btnPr2->setFixedSize(124, 28);
    btnPr2->setAccessibleName(QStringLiteral("导出 / 打印个人明细表"));
    btnPr2->setEnabled(false);
    row->addWidget(lblMxName);
    row->addWidget(btnPr2);
    connect(btnPr2, &QPushButton::clicked, this, [this] {
        if (lv3->selectedRow() >= 0) emit detailSheetRequested();
    });
    row->addStretch(1);
    col->addWidget(head);

    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;
    lv4 = new ReportList({{QStringLiteral("日期"), 100, left},
                          {QStringLiteral("类型"), 75, left},
                          {QStringLiteral("工作量"), 50, right},
                          {QStringLiteral("金额"), 60, right},
                          {QStringLiteral("说明"), 0, left}},
                         area);
    lv4->setObjectName(QStringLiteral("lv4"));
    lv4->setAccessibleName(QStringLiteral("个人明细表"));
    col->addWidget(lv4, 1);
    return area;
}

void SettlePage::setInitialRange(const QDate& first, const QDate& last) {
    dtp2->setDate(first);
    dtp3->setDate(last);
}

void SettlePage::enterPage() {
    loadJobTypeTree();
}

void SettlePage::loadJobTypeTree() {
    tv2->setNodes(loadWorkerNodes(shell_.db()));
    showNode(tv2->currentNode());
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
    lv3->clearSelection();
    lv3->setRowCount(0);
    arrowRow_ = -1;
    lv4->setRowCount(0);
    settlement_ = {};
    lblHe1->setText(QStringLiteral("合计:"));

    settlement_ = settle::loadSettlement(shell_.db(), node_, dtp2->date(), dtp3->date(),
                                         [&progress] { progress.step(); });

    lv3->setUpdatesEnabled(false);
    for (int i = 0; i < settlement_.rows.size(); ++i)
        lv3->addRow(rowIcons_[0], QString::number(i + 1), settlement_.rows[i].cells());
    lv3->setUpdatesEnabled(true);
    lblHe1->setText(settlement_.totalText());
}

void SettlePage::settlementRowSelected() {
    const int row = lv3->selectedRow();
    if (arrowRow_ >= 0 && arrowRow_ < lv3->rowCount() && arrowRow_ != row)
        lv3->item(arrowRow_, 0)->setIcon(rowIcons_[0]);
    if (row >= 0) lv3->item(row, 0)->setIcon(rowIcons_[2]);
    arrowRow_ = row;
    runCommand(shell_.mainWidget(), [this] { loadDetail(); });
}

void SettlePage::loadDetail() {
    const int row = lv3->selectedRow();
    if (row < 0 || row >= settlement_.rows.size()) {
        lblMxName->setText(settle::detailTitle({}, false));
        btnPr2->setEnabled(false);
        return;
    }
    btnPr2->setEnabled(true);
    BusyCursor busy;
    const settle::SettlementRow& worker = settlement_.rows[row];
    lblMxName->setText(settle::detailTitle(worker.name, true));
    lv4->setRowCount(0);
    detail_ = settle::loadPersonalDetail(shell_.db(), worker.workerId, dtp2->date(), dtp3->date());
    detailWorker_ = worker.name;
    lv4->setUpdatesEnabled(false);
    for (const settle::DetailRow& line : std::as_const(detail_)) lv4->addRow(rowIcons_[0], line.dateText(), line.cells());
    lv4->setUpdatesEnabled(true);
}

void SettlePage::pressSettlementRow(const QModelIndex& index) {
    pressed_ = QPersistentModelIndex(index);
}

void SettlePage::searchNext() {
    const int index = nextMatch(lv3->rowCount(), lv3->selectedRow(), edtSearch3->text(),
                                [this](int row) { return lv3->text(row, 1); });
    if (index < 0) return;
    lv3->selectOnly(index);
    lv3->setFocus();
    edtSearch3->setFocus();
}

#include "daily/daily_page.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include "ui/command.h"
#include "ui/prompts.h"
#include "ui/shell.h"
#include "ui/widgets.h"
#include "bonus/reward_panel.h"
#include "daily/day_list.h"
#include "daily/row_editor.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "ui/job_type_tree.h"
#include "ui/search.h"
#include "store/texts.h"

namespace {

// Runs a step when the scope ends unless dismissed.
template <class F>
class OnExit {
public:
    explicit OnExit(F f) : f_(std::move(f)) {}
    ~OnExit() {
        if (armed_) f_();
    }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;
    void dismiss() { armed_ = false; }

private:
    F f_;
    bool armed_ = true;
};


}  // namespace

DailyPage::DailyPage(Shell& shell, QWidget* parent)
    : QObject(parent), shell_(shell), sheet_(shell.db()) {
    pnl2 = buildToolbar(parent);
    pnl3 = buildBody(parent);
    // Another file in place (a restore, which settles the unsaved day before): show the day as that file
    // has it. A day with unsaved entries is kept, so that a compaction never costs typed work.
    connect(&shell_.file(), &PayrollFile::fileReplaced, this, [this] {
        if (pnl3->isVisible() && !sheet_.DayModified) runCommand(main(), [this] { enterPage(); });
    });
    buildMenu();
}

DailyPage::~DailyPage() = default;

QWidget* DailyPage::main() const {
    return shell_.mainWidget();
}

QWidget* DailyPage::buildToolbar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("pnl2"));
    bar->setFixedHeight(41);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 5, 6, 5);
    row->setSpacing(6);
    auto* label = new QLabel(QStringLiteral("操作日期 :"), bar);
    dtp1 = new QDateTimeEdit(bar);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp1->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    dtp1->setCalendarPopup(true);
    dtp1->setAccessibleName(QStringLiteral("日期"));
    dtp1->setMinimumWidth(110);
    label->setBuddy(dtp1);
    btnSave = namedButton(bar, "btnSave", QStringLiteral("保存(&S)"));
    btnClear = namedButton(bar, "btnClear", QStringLiteral("清空(&C)"));
    btnAuto = namedButton(bar, "btnAuto", QStringLiteral("单价×工作量(&Z)"));
    edtSearch2 = searchBox(bar, "edtSearch2", 120);
    btnSearch2 = namedButton(bar, "btnSearch2", QStringLiteral("搜  索 (Enter)"));
    row->addWidget(label);
    row->addWidget(dtp1);
    row->addSpacing(8);
    row->addWidget(btnSave);
    row->addWidget(btnClear);
    row->addWidget(btnAuto);
    row->addSpacing(12);
    row->addWidget(edtSearch2);
    row->addWidget(btnSearch2);
    row->addStretch(1);

    // Handled once the picker has finished its own change: answering Cancel sets it back, and Yes moves
    // the focus to the Save button, neither of which the picker takes well in the middle of a step.
    // Whether the change came from the program is decided now, while the flag still says so.
    connect(dtp1, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!settingPicker_) QMetaObject::invokeMethod(this, &DailyPage::changeDate, Qt::QueuedConnection);
    });
    connect(btnSave, &QPushButton::clicked, this, [this] { runCommand(main(), [this] { saveDay(); }); });
    connect(btnClear, &QPushButton::clicked, this, &DailyPage::clearRows);
    connect(btnAuto, &QPushButton::clicked, this, &DailyPage::multiplyRows);
    connect(btnSearch2, &QPushButton::clicked, this, &DailyPage::searchNext);
    connect(edtSearch2, &QLineEdit::returnPressed, this, &DailyPage::searchNext);
    return bar;
}

QWidget* DailyPage::buildBody(QWidget* parent) {
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("pnl3"));
    auto* outer = new QHBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    spl2 = new QSplitter(Qt::Horizontal, body);
    spl2->setObjectName(QStringLiteral("spl2"));
    spl2->setChildrenCollapsible(false);
    spl2->setHandleWidth(4);
    outer->addWidget(spl2);

    tv1 = new JobTypeTree(spl2);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setContextMenuPolicy(Qt::CustomContextMenu);
    tv1->setMinimumWidth(60);

    auto* right = new QWidget(spl2);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    spl1 = new QSplitter(Qt::Vertical, right);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setChildrenCollapsible(false);
    spl1->setHandleWidth(4);
    column->addWidget(spl1, 1);

    lv2 = new DayList(spl1);
    lv2->setObjectName(QStringLiteral("lv2"));
    lv2->setAccessibleName(QStringLiteral("员工日工资列表"));
    editor_ = new RowEditor(lv2, sheet_, this);

    rewards = new RewardPanel(shell_, spl1);
    lv1 = rewards->lv1;
    btnAddJ = rewards->btnAddJ;
    btnAddK = rewards->btnAddK;
    btnEdJK = rewards->btnEdJK;
    btnDelJK = rewards->btnDelJK;

    spl1->setStretchFactor(0, 1);
    spl1->setStretchFactor(1, 0);
    spl1->setSizes({340, 144});

    lblDayHeji = new QLabel(QStringLiteral("当天合计："), rewards);
    lblDayHeji->setObjectName(QStringLiteral("lblDayHeji"));
    lblDayHeji->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = lblDayHeji->font();
    f.setPixelSize(13);
    lblDayHeji->setFont(f);
    rewards->addToStrip(lblDayHeji);

    spl2->setStretchFactor(0, 0);
    spl2->setStretchFactor(1, 1);
    spl2->setSizes({130, 620});

    connect(tv1, &JobTypeTree::nodeChosen, this, &DailyPage::showNode);
    connect(lv2, &QTableWidget::itemSelectionChanged, this, &DailyPage::dayRowsSelected);
    connect(lv2, &DayList::mousePressed, editor_, &RowEditor::pressAt);
    connect(lv2, &DayList::leftClicked, editor_, &RowEditor::clickPressedRow);
    connect(editor_, &RowEditor::committed, this, [this] { runCommand(main(), [this] { showDayTotal(); }); });
    // A moved splitter takes the focus to the day list, which closes the row editor after a commit.
    for (QSplitter* s : {spl1, spl2}) {
        connect(s, &QSplitter::splitterMoved, this, [this] {
            lv2->setFocus(Qt::OtherFocusReason);
            editor_->closeEditor();
        });
    }
    return body;
}

void DailyPage::buildMenu() {
    pm1 = new QMenu(lv2);
    pm1->setObjectName(QStringLiteral("pm1"));
    N6 = namedAction(pm1, "N6", QStringLiteral("保存(&S)"));
    C1 = namedAction(pm1, "C1", QStringLiteral("清空(&C)"));
    Z1 = namedAction(pm1, "Z1", QStringLiteral("单价×工作量(&E)"));
    pm1->addSeparator();
    N7 = namedAction(pm1, "N7", QStringLiteral("全选(&Z)"));
    connect(N6, &QAction::triggered, this, [this] { runCommand(main(), [this] { saveDay(); }); });
    connect(C1, &QAction::triggered, this, &DailyPage::clearRows);
    connect(Z1, &QAction::triggered, this, &DailyPage::multiplyRows);
    connect(N7, &QAction::triggered, this, &DailyPage::selectAllRows);
    connect(tv1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pm1->popup(tv1->viewport()->mapToGlobal(pos)); });
    connect(lv2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pm1->popup(lv2->viewport()->mapToGlobal(pos)); });
    editor_->setPopupMenu(pm1);
}

void DailyPage::setInitialDate(const QDateTime& now) {
    setPickerSilently(now);
}

void DailyPage::setPickerSilently(const QDateTime& value) {
    settingPicker_ = true;
    dtp1->setDateTime(value);
    settingPicker_ = false;
}

void DailyPage::enterPage() {
    loadDay();
    loadJobTypeTree();
    showDayTotal();
}

void DailyPage::loadDay() {
    // The boxes belong to the rows of the sheet being replaced.
    editor_->hideBoxes();
    sheet_.loadDay(dtp1->dateTime());
    shell_.setStatusText(
        QStringLiteral("进入日常工资录入界面，录入的是%1的工资。").arg(texts::shortDate(dtp1->date())));
}

void DailyPage::loadJobTypeTree() {
    tv1->setNodes(loadWorkerNodes(shell_.db()));
    showNode(tv1->currentNode());
}

void DailyPage::showNode(const WorkerNode& node) {
    editor_->closeEditor();
    lv2->fill(sheet_.entriesOf(node), sheet_);
    editor_->forgetPressedRow();
    editor_->hideBoxes();
    dayRowsSelected();
}

void DailyPage::showDayTotal() {
    lblDayHeji->setText(sheet_.dayTotalText());
}

QString DailyPage::nodeCaption() const {
    return tv1->currentNode().caption;
}

void DailyPage::changeDate() {
    const QDateTime value = dtp1->dateTime();
    if (value == sheet_.LoadedDate) return;
    runCommand(main(), [&] {
        // A failed save keeps the day being left on screen with its changes, its date included.
        OnExit back([this, loaded = sheet_.LoadedDate] { setPickerSilently(loaded); });
        if (!mayLeaveDay(*this, main(), sheet_.edDate() + QStringLiteral(" 工资未保存,是否保存?"))) return;
        back.dismiss();
        loadDay();
        lv2->hide();
        if (!tv1->hasNodes()) {
            loadJobTypeTree();
        } else {
            tv1->selectTopSilently();
            showNode(tv1->currentNode());
        }
        lv2->show();
        showDayTotal();
    });
}

void DailyPage::searchNext() {
    const QVector<int> selected = lv2->selectedRowNumbers();
    const int index = nextMatch(lv2->rowCount(), selected.isEmpty() ? -1 : selected.first(), edtSearch2->text(),
                                [this](int row) { return lv2->item(row, DayList::ColName)->text(); });
    if (index < 0) return;
    const QModelIndex found = lv2->model()->index(index, DayList::ColNo);
    lv2->selectionModel()->select(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lv2->selectionModel()->setCurrentIndex(found, QItemSelectionModel::NoUpdate);
    lv2->scrollTo(found);
    lv2->setFocus(Qt::OtherFocusReason);
    editor_->closeEditor();
    edtSearch2->setFocus(Qt::OtherFocusReason);
}

void DailyPage::dayRowsSelected() {
    QVector<RewardPanel::Worker> workers;
    for (int k : selectedEntries()) workers.push_back({sheet_.workerIds()[k], sheet_.WorkerName[k]});
    runCommand(main(), [&] { rewards->showWorkers(workers, sheet_.edDate()); });
    emit daySelectionChanged();
}

void DailyPage::selectAllRows() {
    lv2->selectAll();
}

QVector<int> DailyPage::selectedEntries() const {
    QVector<int> entries;
    for (int row : lv2->selectedRowNumbers()) entries.push_back(lv2->sheetIndex(row));
    return entries;
}

void DailyPage::focusFor(QWidget* control) {
    control->setFocus(Qt::OtherFocusReason);
    editor_->closeEditor();
}

QVector<int> DailyPage::takeRows(const QString& question) {
    QVector<int> rows = lv2->selectedRowNumbers();
    if (!rows.isEmpty() || lv2->rowCount() == 0) return rows;
    if (Prompts::question(main(), question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return {};
    for (int row = 0; row < lv2->rowCount(); ++row) rows.push_back(row);
    return rows;
}

void DailyPage::clearRows() {
    runCommand(main(), [this] {
        focusFor(btnClear);
        const QVector<int> rows =
            takeRows(QStringLiteral("未选择，是否清除\"%1\"的工资数据").arg(nodeCaption()));
        if (rows.isEmpty()) return;
        QVector<int> entries;
        for (int row : rows) entries.push_back(lv2->sheetIndex(row));
        sheet_.clear(entries);
        for (int row : rows) lv2->setCells(row, {});
        showDayTotal();
    });
}

void DailyPage::multiplyRows() {
    runCommand(main(), [this] {
        focusFor(btnAuto);
        const QVector<int> rows =
            takeRows(QStringLiteral("未选择，是否自动计算\"%1\"的今日工资额").arg(nodeCaption()));
        if (rows.isEmpty()) return;
        QVector<int> entries;
        for (int row : rows) entries.push_back(lv2->sheetIndex(row));
        const QVector<int> written = sheet_.multiply(entries);
        for (int row : rows) {
            const int k = lv2->sheetIndex(row);
            if (!written.contains(k)) continue;
            WageTexts cells = lv2->cells(row);
            cells.salaryDay = sheet_.DaySalaryDay[k];
            lv2->setCells(row, cells);
        }
        showDayTotal();
    });
}

void DailyPage::closeRowEditor() {
    editor_->closeEditor();
}

bool DailyPage::dayModified() const {
    return sheet_.DayModified;
}

void DailyPage::saveDay() {
    focusFor(btnSave);
    if (sheet_.save()) Prompts::notice(main(), QStringLiteral("保存完成"));
}

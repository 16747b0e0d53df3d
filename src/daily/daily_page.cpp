/*
 * Runs the screen where one day's wages are typed: the date box picks the day, the tree picks
 * which workers are listed, and cell edits pass through the row editor into the day sheet. Loading
 * goes from the file into the document and its sheet, then into the list; an edit of the sheet
 * goes back out to the draft and the day total. The list counts rows and the sheet counts entries,
 * so row numbers are translated before the sheet is touched. Commands put away the row editor
 * before they work on the sheet. An ordinary load removes the draft, so a draft must be offered
 * before the first day is loaded.
 */
#include "daily/daily_page.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "bonus/reward_panel.h"
#include "daily/day_list.h"
#include "daily/row_editor.h"
#include "daily/work_lines_dialog.h"
#include "store/closing.h"
#include "store/database.h"
#include "core/entry_keys.h"
#include "store/payroll_file.h"
#include "core/texts.h"
#include "ui/command.h"
#include "ui/date_box.h"
#include "ui/first_start.h"
#include "ui/job_type_tree.h"
#include "ui/prompts.h"
#include "ui/search.h"
#include "ui/shell.h"
#include "ui/widgets.h"

#include <algorithm>
#include <numeric>

namespace {

// The status bar's line for the day on the page.
QString dayStatus(const QDate& day) {
    return QStringLiteral("进入日常工资录入界面，录入的是%1的工资。").arg(texts::shortDate(day));
}

}  // namespace

// sheet_ is bound to the sheet inside document_, so document_ has to be declared before it in the
// class: members are initialised in the order of their declaration, not of this list.
DailyPage::DailyPage(Shell& shell, QWidget* parent)
    : Page(parent), shell_(shell), document_(shell.db()), sheet_(document_.sheet()), draft_(shell.db()) {
    // The toolbar's handlers reach the list and the row editor through this page when they run, so
    // they can be connected before buildBody has created either.
    toolbar_ = buildToolbar(parent);
    body_ = buildBody(parent);
    setParts(toolbar_, body_);
    // With no worker yet there is no day to type: the page says how to begin.
    new FirstStartGuide(shell_, body_, "pnlFirstDaily", QStringLiteral("录入每天的工资之前，先要有员工。"));
    // Another file in place (a restore, which settles the unsaved day before): show the day as that file
    // has it. A day with unsaved entries is kept, so that a compaction never costs typed work.
    connect(&shell_.file(), &PayrollFile::fileReplaced, this, [this] {
        if (body_->isVisible() && !document_.isModified()) runCommand(main(), [this] { enterPage(); });
    });
    // A file this window may not write (another window has it open, or its folder is read-only) is
    // shown and never edited: a day typed there could not be saved.
    connect(&shell_.file(), &PayrollFile::fileReplaced, this, [this] {
        // These switches cover only the buttons and the menu. F4 and the requests that come from
        // the list itself go round them, so their handlers test for a writable file on their own.
        // A closed day leaves the buttons enabled; there the commands refuse with a message.
        const bool writable = shell_.db().isWritable();
        for (QPushButton* b : {saveButton_, copyButton_, clearButton_, multiplyButton_, linesButton_, pricesButton_})
            b->setEnabled(writable);
        for (QAction* a : {saveAction_, clearAction_, multiplyAction_, copyAction_}) a->setEnabled(writable);
    });
    // New items and prices are offered to the lines typed from now on; lines typed keep their prices.
    connect(&shell_.file(), &PayrollFile::priceListChanged, this,
            [this] { runCommand(main(), [this] { document_.reloadPriceList(); }); });
    // The dialog works on the same sheet as the list, so what is changed there comes back through
    // the sheet's edited signal. The price is asked of the document at each call and so follows
    // the day that is loaded.
    linesDialog_ = new WorkLinesDialog(
        sheet_, document_.priceList(), [this](int pid) { return document_.priceToday(pid); }, main());
    linesDialog_->setWindowModality(Qt::WindowModal);
    // The dialog can move from worker to worker; the list's selection follows it, and the reward
    // panel with it.
    connect(linesDialog_, &WorkLinesDialog::workerShown, this, &DailyPage::selectEntry);
    // finished comes however the dialog is closed, so the list gets the dialog's last worker and
    // the keyboard back in each case.
    connect(linesDialog_, &QDialog::finished, this, [this] {
        selectEntry(linesDialog_->entry());
        dayList_->setFocus(Qt::OtherFocusReason);
    });
    // The draft is written before the total is worked out, so a failure in the total cannot cost
    // the typed work.
    connect(&sheet_, &DaySheet::edited, this, [this] {
        writeDraft();
        runCommand(main(), [this] { showDayTotal(); });
    });
    // Must follow buildBody: the menu is attached to the list, the tree and the row editor.
    buildMenu();
    // The keyboard's path through a day: from the date box straight into the list, then to Save.
    QWidget::setTabOrder(datePicker_, dayList_);
    QWidget::setTabOrder(dayList_, saveButton_);
    connect(&sheet_, &DaySheet::modifiedChanged, unsavedLabel_, &QLabel::setVisible);
}

DailyPage::~DailyPage() = default;

void DailyPage::forgetPressedRow() {
    editor_->forgetPressedRow();
}

QWidget* DailyPage::main() const {
    return shell_.mainWidget();
}

// The unsaved and closed labels start hidden. The first follows the sheet's modifiedChanged
// signal, the second is switched by showClosedState after a load or when a command finds the
// closing changed.
QWidget* DailyPage::buildToolbar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("pnl2"));
    bar->setFixedHeight(41);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 5, 6, 5);
    row->setSpacing(6);
    auto* label = new QLabel(QStringLiteral("操作日期 :"), bar);
    datePicker_ = new DateBox(bar);
    datePicker_->setObjectName(QStringLiteral("dtp1"));
    datePicker_->setAccessibleName(QStringLiteral("日期"));
    label->setBuddy(datePicker_);
    auto arrowButton = [bar](const char* name, Qt::ArrowType arrow, const QString& tip) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(arrow);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        // A click on an arrow leaves the keyboard focus where it was; stepDay closes the row
        // editor itself.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    previousDayButton_ = arrowButton("btnPrevDay", Qt::LeftArrow, QStringLiteral("前一天 (Ctrl+PgUp)"));
    nextDayButton_ = arrowButton("btnNextDay", Qt::RightArrow, QStringLiteral("后一天 (Ctrl+PgDn)"));
    copyButton_ = namedButton(bar, "btnCopyPrev", QStringLiteral("复制上一天(&P)"));
    copyButton_->setToolTip(QStringLiteral(
        "按最近一个已保存的日子填写所列员工的计费方式、单价和工作量；月固定工资只复制计费方式，"
        "工资不复制（每月只录入一次）"));
    saveButton_ = namedButton(bar, "btnSave", QStringLiteral("保存(&S)"));
    clearButton_ = namedButton(bar, "btnClear", QStringLiteral("清空(&C)"));
    multiplyButton_ = namedButton(bar, "btnAuto", QStringLiteral("单价×工作量(&Z)"));
    linesButton_ = namedButton(bar, "btnLines", QStringLiteral("工序明细"));
    linesButton_->setToolTip(QStringLiteral("所选员工当天的工序、数量和单价 (F4)"));
    pricesButton_ = namedButton(bar, "btnPrices", QStringLiteral("工价设置"));
    pricesButton_->setToolTip(QStringLiteral("工序或品名的编号和单价，单价可从某天起调整"));
    searchBox_ = searchBox(bar, "edtSearch2", 120);
    searchButton_ = namedButton(bar, "btnSearch2", QStringLiteral("搜  索 (Enter)"));
    row->addWidget(label);
    row->addWidget(previousDayButton_);
    row->addWidget(datePicker_);
    row->addWidget(nextDayButton_);
    row->addSpacing(8);
    row->addWidget(saveButton_);
    row->addWidget(clearButton_);
    row->addWidget(multiplyButton_);
    row->addWidget(copyButton_);
    row->addWidget(linesButton_);
    row->addWidget(pricesButton_);
    unsavedLabel_ = new QLabel(QStringLiteral("未保存"), bar);
    unsavedLabel_->setObjectName(QStringLiteral("lblUnsaved"));
    unsavedLabel_->setToolTip(QStringLiteral("当天有改动还没有保存"));
    unsavedLabel_->setStyleSheet(QStringLiteral("color: #b00000;"));
    unsavedLabel_->hide();
    row->addWidget(unsavedLabel_);
    closedLabel_ = new QLabel(QStringLiteral("已结账"), bar);
    closedLabel_->setObjectName(QStringLiteral("lblClosed"));
    closedLabel_->setStyleSheet(
        QStringLiteral("color: white; background: #1f4e8c; padding: 2px 8px; font-weight: bold;"));
    closedLabel_->hide();
    row->addWidget(closedLabel_);
    row->addSpacing(12);
    row->addWidget(searchBox_);
    row->addWidget(searchButton_);
    row->addStretch(1);

    // Handled once the picker has finished its own change: answering Cancel sets it back, and Yes moves
    // the focus to the Save button, neither of which the picker takes well in the middle of a step.
    // Whether the change came from the program is decided now, while the flag still says so.
    connect(datePicker_, &DateBox::dateChosen, this, [this] {
        if (!settingPicker_) QMetaObject::invokeMethod(this, &DailyPage::changeDate, Qt::QueuedConnection);
    });
    connect(previousDayButton_, &QToolButton::clicked, this, [this] { stepDay(-1); });
    connect(nextDayButton_, &QToolButton::clicked, this, [this] { stepDay(+1); });
    // On the toolbar, which shows only with the page: the keys act only there.
    auto* previousKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), bar);
    auto* nextKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), bar);
    connect(previousKey, &QShortcut::activated, this, [this] { stepDay(-1); });
    connect(nextKey, &QShortcut::activated, this, [this] { stepDay(+1); });
    connect(copyButton_, &QPushButton::clicked, this, &DailyPage::copyPreviousDay);
    connect(linesButton_, &QPushButton::clicked, this, [this] { openLines(); });
    auto* linesKey = new QShortcut(QKeySequence(Qt::Key_F4), bar);
    // The shortcut is independent of the button, so disabling the button does not stop the key.
    connect(linesKey, &QShortcut::activated, this, [this] {
        if (shell_.db().isWritable()) openLines();
    });
    // The day sent along is the loaded one, not the picker's: the two differ until a queued
    // changeDate has run.
    connect(pricesButton_, &QPushButton::clicked, this, [this] {
        editor_->closeEditor();
        emit priceListRequested(document_.day());
    });
    connect(saveButton_, &QPushButton::clicked, this, &DailyPage::saveClicked);
    connect(clearButton_, &QPushButton::clicked, this, &DailyPage::clearRows);
    connect(multiplyButton_, &QPushButton::clicked, this, &DailyPage::multiplyRows);
    connect(searchButton_, &QPushButton::clicked, this, &DailyPage::searchNext);
    connect(searchBox_, &QLineEdit::returnPressed, this, &DailyPage::searchNext);
    return bar;
}

// Builds from the outside in, since each part needs an earlier one: the row editor lies on the
// list, and the two summary labels sit in the reward panel's strip. The signals are connected
// last, when all of them exist.
QWidget* DailyPage::buildBody(QWidget* parent) {
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("pnl3"));
    auto* outer = new QHBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    treeSplitter_ = new QSplitter(Qt::Horizontal, body);
    treeSplitter_->setObjectName(QStringLiteral("spl2"));
    treeSplitter_->setChildrenCollapsible(false);
    treeSplitter_->setHandleWidth(4);
    outer->addWidget(treeSplitter_);

    // Children of a QSplitter become its panes in the order they are created. The tree is pane 0
    // and the right side pane 1, and the stretch factors set further down count on that.
    jobTypeTree_ = new JobTypeTree(treeSplitter_);
    jobTypeTree_->setObjectName(QStringLiteral("tv1"));
    jobTypeTree_->setContextMenuPolicy(Qt::CustomContextMenu);
    jobTypeTree_->setMinimumWidth(60);

    auto* right = new QWidget(treeSplitter_);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    listSplitter_ = new QSplitter(Qt::Vertical, right);
    listSplitter_->setObjectName(QStringLiteral("spl1"));
    listSplitter_->setChildrenCollapsible(false);
    listSplitter_->setHandleWidth(4);
    column->addWidget(listSplitter_, 1);

    dayList_ = new DayList(sheet_, listSplitter_);
    dayList_->setObjectName(QStringLiteral("lv2"));
    dayList_->setAccessibleName(QStringLiteral("员工日工资列表"));
    editor_ = new RowEditor(dayList_, sheet_, this);

    rewardPanel_ = new RewardPanel(shell_, listSplitter_);

    // Extra height goes to the day list; the reward panel keeps its own until the user moves the
    // splitter.
    listSplitter_->setStretchFactor(0, 1);
    listSplitter_->setStretchFactor(1, 0);
    listSplitter_->setSizes({340, 144});

    dayTotalLabel_ = new QLabel(QStringLiteral("当天合计："), rewardPanel_);
    dayTotalLabel_->setObjectName(QStringLiteral("lblDayHeji"));
    dayTotalLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = dayTotalLabel_->font();
    f.setPixelSize(13);
    dayTotalLabel_->setFont(f);
    missingLabel_ = new QLabel(rewardPanel_);
    missingLabel_->setObjectName(QStringLiteral("lblMissing"));
    missingLabel_->setFont(f);
    missingLabel_->setToolTip(QStringLiteral("按件或按天计费、当天还没有工作量的人数；这些格子带斜纹"));
    rewardPanel_->addToStrip(missingLabel_);
    rewardPanel_->addToStrip(dayTotalLabel_);

    treeSplitter_->setStretchFactor(0, 0);
    treeSplitter_->setStretchFactor(1, 1);
    treeSplitter_->setSizes({130, 620});

    connect(jobTypeTree_, &JobTypeTree::nodeChosen, this, &DailyPage::showNode);
    // This is tied to the selection model the list has now. Giving the list another model would
    // replace the selection model and silently end the connection.
    connect(dayList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DailyPage::dayRowsSelected);
    // The editor belongs to a row number, and a sort may put another worker on that row, so it is
    // closed before the rows move.
    connect(dayList_, &DayList::aboutToSort, editor_, &RowEditor::closeEditor);
    connect(editor_, &RowEditor::pasteRequested, this,
            [this](int col) { pasteColumn(editor_->editRow(), col); });
    // A window that may not write the file (another window has it open for writing) opens no editor and
    // changes no cell.
    connect(editor_, &RowEditor::fillRequested, this, &DailyPage::fillColumn);
    // The list can ask for a paste or a fill with no editor open, and neither pasteColumn nor
    // fillColumn tests the day, so the test has to stand here.
    connect(dayList_, &DayList::pasteRequested, this, [this](int row, int col) {
        if (dayEditable()) pasteColumn(row, col);
    });
    connect(dayList_, &DayList::fillRequested, this, [this](int col) {
        if (dayEditable()) fillColumn(col);
    });
    connect(dayList_, &DayList::mousePressed, editor_, &RowEditor::pressAt);
    connect(dayList_, &DayList::editRequested, this, [this](int row, int col, const QString& typed) {
        if (!dayEditable()) return;
        // A day of lines is typed in its lines.
        const int k = dayList_->sheetIndex(row);
        // Such an entry opens the lines dialog instead of the row editor. The typed text goes
        // along, so the key that began the edit is not lost.
        if (k >= 0 && (sheet_.hasLines(k) || sheet_.isLinesDay(k))) {
            selectEntry(k);
            openLines(typed);
            return;
        }
        editor_->openAt(row, col, typed);
    });
    // The press has already told the row editor which row was meant; the click acts on that row
    // only if the day may be edited.
    connect(dayList_, &DayList::leftClicked, this, [this] {
        if (dayEditable()) editor_->clickPressedRow();
    });
    connect(editor_, &RowEditor::committed, this, [this] { runCommand(main(), [this] { showDayTotal(); }); });
    // A moved splitter takes the focus to the day list, which closes the row editor after a commit.
    for (QSplitter* s : {listSplitter_, treeSplitter_}) {
        connect(s, &QSplitter::splitterMoved, this, [this] {
            dayList_->setFocus(Qt::OtherFocusReason);
            editor_->closeEditor();
        });
    }
    return body;
}

// One menu serves the list, the tree and the row editor. Its actions run the same slots as the
// toolbar buttons, so the checks for a closed day need no second copy here.
void DailyPage::buildMenu() {
    listMenu_ = new QMenu(dayList_);
    listMenu_->setObjectName(QStringLiteral("pm1"));
    saveAction_ = namedAction(listMenu_, "N6", QStringLiteral("保存(&S)"));
    clearAction_ = namedAction(listMenu_, "C1", QStringLiteral("清空(&C)"));
    multiplyAction_ = namedAction(listMenu_, "Z1", QStringLiteral("单价×工作量(&E)"));
    listMenu_->addSeparator();
    copyAction_ = namedAction(listMenu_, "P1", QStringLiteral("复制上一天(&P)"));
    listMenu_->addSeparator();
    selectAllAction_ = namedAction(listMenu_, "N7", QStringLiteral("全选(&Z)"));
    connect(copyAction_, &QAction::triggered, this, &DailyPage::copyPreviousDay);
    connect(saveAction_, &QAction::triggered, this, &DailyPage::saveClicked);
    connect(clearAction_, &QAction::triggered, this, &DailyPage::clearRows);
    connect(multiplyAction_, &QAction::triggered, this, &DailyPage::multiplyRows);
    connect(selectAllAction_, &QAction::triggered, this, &DailyPage::selectAllRows);
    // For a scrolling view the position arrives in the coordinates of its viewport; mapping from
    // the view itself would shift the menu by the frame and any header.
    connect(jobTypeTree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { listMenu_->popup(jobTypeTree_->viewport()->mapToGlobal(pos)); });
    connect(dayList_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { listMenu_->popup(dayList_->viewport()->mapToGlobal(pos)); });
    editor_->setPopupMenu(listMenu_);
}

// Moves the picker only; the day is read from the file when the page loads.
void DailyPage::setInitialDate(const QDateTime& now) {
    setPickerSilently(now.date());
}

// While the flag is set, dateChosen queues no changeDate. The rollback restores the flag's former
// value even if setting the date throws.
void DailyPage::setPickerSilently(const QDate& value) {
    QScopedValueRollback setting(settingPicker_, true);
    datePicker_->setDate(value);
}

// The order matters: the tree's current node is listed from the sheet, so the day must be loaded
// first, and the total comes from that same sheet.
void DailyPage::enterPage() {
    loadDay();
    loadJobTypeTree();
    showDayTotal();
}

// The day to load is taken from the picker, so callers set the picker first. If the load throws,
// nothing below it runs, and both the draft and restoring_ stay as they were.
void DailyPage::loadDay() {
    // The boxes belong to the rows of the sheet being replaced.
    editor_->hideBoxes();
    document_.load(datePicker_->date());
    // The day left before was saved or dropped; a draft taken back at start-up comes in with its day.
    if (restoring_ && restoring_->day == datePicker_->date()) {
        // A day closed since the draft was written can take none of it: the user is told, not asked.
        if (document_.isClosed())
            Prompts::notice(main(), closing::refusal(document_.closedThrough(),
                                                     QStringLiteral("恢复上次未保存的录入")));
        else
            document_.restoreLines(restoring_->lines);
        // Whether the lines were taken back or refused, they are used up here; a later load of the
        // same day shows what the file holds.
        restoring_.reset();
    } else {
        draft_.remove();
    }
    showClosedState();
    shell_.setStatusText(dayStatus(datePicker_->date()));
}

void DailyPage::loadJobTypeTree() {
    jobTypeTree_->setNodes(loadWorkerNodes(shell_.db()));
    showNode(jobTypeTree_->currentNode());
}

// The editor closes before the rows are replaced, while its row still belongs to the same worker,
// and the remembered press is forgotten because its row number now means someone else.
// dayRowsSelected is called outright, so the reward panel is brought up to date even if refilling
// the list signals no change of selection.
void DailyPage::showNode(const WorkerNode& node) {
    editor_->closeEditor();
    dayList_->fill(sheet_.entriesOf(node));
    editor_->forgetPressedRow();
    editor_->hideBoxes();
    dayRowsSelected();
}

void DailyPage::showDayTotal() {
    dayTotalLabel_->setText(sheet_.dayTotalText());
    missingLabel_->setText(sheet_.missingText());
}

QString DailyPage::nodeCaption() const {
    return jobTypeTree_->currentNode().caption;
}

void DailyPage::changeDate() {
    // At this point the picker shows the new day and the document still holds the old one, say
    // 2011/3/8 against 2011/3/7. Equal dates mean there is nothing to do, as when a second queued
    // call arrives after the first has loaded the day.
    if (datePicker_->date() == document_.day()) return;
    runCommand(main(), [&] {
        // A failed save keeps the day being left on screen with its changes, its date included.
        auto back = qScopeGuard([this, loaded = document_.day()] { setPickerSilently(loaded); });
        if (!mayLeaveDay(*this, main(), document_.edDate() + QStringLiteral(" 工资未保存,是否保存?"))) return;
        // From here on the picker keeps the new date, which loadDay reads; before this line any
        // way out of the command sets it back.
        back.dismiss();
        loadDay();
        dayList_->hide();
        if (!jobTypeTree_->hasNodes()) {
            loadJobTypeTree();
        } else {
            // The nodes already loaded are kept, and the workers are not read again. showNode must
            // still run, because the list shows entries of the day just replaced.
            jobTypeTree_->selectTopSilently();
            showNode(jobTypeTree_->currentNode());
        }
        dayList_->show();
        showDayTotal();
    });
}

// Searches names in the order of the rows on screen, counting from the first selected row, or from
// -1 when nothing is selected. The focus ends in the search box, so pressing Enter again goes on
// from the row just found.
void DailyPage::searchNext() {
    const QVector<int> selected = dayList_->selectedRowNumbers();
    const int index =
        nextMatch(dayList_->rowCount(), selected.isEmpty() ? -1 : selected.first(), searchBox_->text(),
                  [this](int row) { return dayList_->text(row, DayList::ColName); });
    if (index < 0) return;
    const QModelIndex found = dayList_->model()->index(index, DayList::ColNo);
    dayList_->selectionModel()->select(found,
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The current cell moves along with the selection, so the arrow keys go on from the found row.
    // NoUpdate keeps this step from altering the selection just made.
    dayList_->selectionModel()->setCurrentIndex(found, QItemSelectionModel::NoUpdate);
    dayList_->scrollTo(found);
    dayList_->setFocus(Qt::OtherFocusReason);
    editor_->closeEditor();
    searchBox_->setFocus(Qt::OtherFocusReason);
}

// Runs on each change of selection and after the list is refilled. With nothing selected the
// reward panel is handed an empty list. The date is the loaded day's, not the picker's.
void DailyPage::dayRowsSelected() {
    QVector<RewardPanel::Worker> workers;
    for (int k : selectedEntries()) workers.push_back({sheet_.workerId(k), sheet_.workerName(k)});
    runCommand(main(), [&] { rewardPanel_->showWorkers(workers, document_.edDate()); });
    emit daySelectionChanged();
}

void DailyPage::selectAllRows() {
    dayList_->selectAll();
}

QVector<int> DailyPage::selectedEntries() const {
    QVector<int> entries;
    for (int row : dayList_->selectedRowNumbers()) entries.push_back(dayList_->sheetIndex(row));
    return entries;
}

// The focus leaves the row editor's box before the editor closes. Commands call this first, so
// that a value still being typed has reached the sheet before they read or change it.
void DailyPage::focusFor(QWidget* control) {
    control->setFocus(Qt::OtherFocusReason);
    editor_->closeEditor();
}

// Gives the selected rows, or after a Yes every row listed: with three rows and none selected that
// is 0, 1, 2. Rows of other tree nodes are not included. An empty result means an empty list or a
// No, and callers stop there.
QVector<int> DailyPage::takeRows(const QString& question) {
    QVector<int> rows = dayList_->selectedRowNumbers();
    if (!rows.isEmpty() || dayList_->rowCount() == 0) return rows;
    if (Prompts::question(main(), question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return {};
    for (int row = 0; row < dayList_->rowCount(); ++row) rows.push_back(row);
    return rows;
}

void DailyPage::showClosedState() {
    const bool closed = document_.isClosed();
    closedLabel_->setVisible(closed);
    closedLabel_->setToolTip(closed ? QStringLiteral("已经结账到 %1：这一天只能查看，不能修改。")
                                          .arg(texts::shortDate(document_.closedThrough()))
                                    : QString());
    // An editor left open would go on taking input for a day that can no longer be changed.
    if (closed) editor_->closeEditor();
}

// Goes by the closing the document already knows and does not ask the file, which suits a test
// made at every click and key. Clearing, multiplying, copying and opening the lines ask the file
// through refuseIfClosed.
bool DailyPage::dayEditable() const {
    return shell_.db().isWritable() && !document_.isClosed();
}

// A refusal leaves as an exception, so the caller's remaining steps do not run. The guard still
// does, and brings the label and its tip into line when the answer differs from what was known
// before.
void DailyPage::refuseIfClosed(const QString& refused) {
    // Asked of the file, not of what the load saw: another clerk may have closed the day since.
    const bool wasClosed = document_.isClosed();
    auto show = qScopeGuard([&] {
        if (document_.isClosed() != wasClosed) showClosedState();
    });
    document_.refuseIfClosed(refused);
}

void DailyPage::saveClicked() {
    runCommand(main(), [this] {
        focusFor(saveButton_);
        // saveDay returns without a word when nothing was changed, so the question is put here;
        // otherwise Save on an unchanged closed day would give no answer at all.
        if (!document_.isModified())
            refuseIfClosed(QStringLiteral("保存%1的工资").arg(texts::shortDate(document_.day())));
        try {
            saveDay();
        } catch (const DbError&) {
            // A save refused because another clerk closed the day shows the day closed from now on.
            refuseIfClosed(QStringLiteral("保存%1的工资").arg(texts::shortDate(document_.day())));
            // Reached when the day is still open: the save failed for another reason, and that
            // error goes on with its own message.
            throw;
        }
    });
}

void DailyPage::clearRows() {
    runCommand(main(), [this] {
        focusFor(clearButton_);
        // Refused before the rows are asked about, so the user does not answer a question for
        // nothing.
        refuseIfClosed(QStringLiteral("清空%1的工资").arg(texts::shortDate(document_.day())));
        const QVector<int> rows =
            takeRows(QStringLiteral("未选择，是否清除\"%1\"的工资数据").arg(nodeCaption()));
        if (rows.isEmpty()) return;
        // Only the sheet changes here; the file keeps its values until the day is saved.
        sheet_.clear(entriesOfRows(rows));
    });
}

void DailyPage::multiplyRows() {
    runCommand(main(), [this] {
        focusFor(multiplyButton_);
        refuseIfClosed(QStringLiteral("计算%1的今日工资（单价×工作量）").arg(texts::shortDate(document_.day())));
        const QVector<int> rows =
            rowsToCompute(QStringLiteral("未选择，是否自动计算\"%1\"的今日工资额").arg(nodeCaption()));
        if (rows.isEmpty()) return;
        sheet_.multiply(entriesOfRows(rows));
    });
}

// The rows are searched one by one, because an entry's place in the list depends on the node shown
// and on the sorting. An entry that is not listed leaves the selection as it is.
void DailyPage::selectEntry(int k) {
    for (int row = 0; row < dayList_->rowCount(); ++row) {
        if (dayList_->sheetIndex(row) != k) continue;
        const QModelIndex found = dayList_->model()->index(row, DayList::ColNo);
        dayList_->selectionModel()->select(found,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        dayList_->selectionModel()->setCurrentIndex(found, QItemSelectionModel::NoUpdate);
        dayList_->scrollTo(found);
        return;
    }
}

void DailyPage::openLines(const QString& typed) {
    runCommand(main(), [&] {
        if (dayList_->rowCount() == 0) return;
        refuseIfClosed(QStringLiteral("修改工序明细"));
        // The row under the editor comes first, then the first selected row, then row 0. It is
        // read before closeEditor, which ends the edit.
        int row = editor_->editRow();
        if (row < 0) {
            const QVector<int> selected = dayList_->selectedRowNumbers();
            row = selected.isEmpty() ? 0 : selected.first();
        }
        editor_->closeEditor();
        if (document_.priceList().isEmpty()) {
            Prompts::notice(main(), QStringLiteral("还没有工价表：请先在“工价设置”中录入工序的编号、名称和单价。"));
            return;
        }
        // The dialog gets the entries of all listed rows in screen order. Since the vector runs 0,
        // 1, 2 and so on, row is also the worker's position in it: row 2 is the third entry handed
        // over.
        QVector<int> rows(dayList_->rowCount());
        std::iota(rows.begin(), rows.end(), 0);
        linesDialog_->showWorker(entriesOfRows(rows), row);
        selectEntry(linesDialog_->entry());
        // open() returns at once, unlike exec(), so the focus and the text can be set on the
        // visible dialog. What follows its closing is done in the finished handler.
        linesDialog_->open();
        linesDialog_->activateWindow();
        linesDialog_->box()->setFocus(Qt::OtherFocusReason);
        if (!typed.isEmpty()) linesDialog_->box()->setText(typed);
    });
}

void DailyPage::closeRowEditor() {
    editor_->closeEditor();
}

bool DailyPage::dayModified() const {
    // A closed day is never offered for saving: its save could only be refused.
    return document_.isModified() && !document_.isClosed();
}

// The draft is removed after the revert, so that nothing the sheet signals meanwhile can leave one
// behind.
void DailyPage::dropDay() {
    sheet_.revert();
    draft_.remove();
}

// True means nothing is left unsaved, also when there was nothing to save. False means the user
// answered No to the unusual numbers; the day and its draft then stay as they are. A save that
// fails throws instead.
bool DailyPage::saveDay() {
    focusFor(saveButton_);
    if (!document_.isModified()) return true;
    // A number far from the worker's usual is most often a slip of the keys: asked once, No is safe.
    const QStringList unusual = document_.unusualLines();
    if (!unusual.isEmpty() &&
        Prompts::question(main(),
                          QStringLiteral("以下记录与平时相差很大：\n%1\n是否仍然保存？")
                              .arg(unusual.join(QLatin1Char('\n'))),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return false;
    // The draft goes only after the save has succeeded; if the save throws, the typed work can
    // still be taken back from it.
    document_.save();
    draft_.remove();
    // What the status bar said of the unsaved day (a copied day "尚未保存") is over.
    shell_.setStatusText(dayStatus(datePicker_->date()));
    Prompts::notice(main(), QStringLiteral("保存完成"));
    return true;
}

// Keeps the order of the rows, which pasting and filling down depend on: rows 0 and 1 showing
// entries 7 and 3 give 7, 3.
QVector<int> DailyPage::entriesOfRows(const QVector<int>& rows) const {
    QVector<int> entries;
    entries.reserve(rows.size());
    for (int row : rows) entries.push_back(dayList_->sheetIndex(row));
    return entries;
}

QVector<int> DailyPage::rowsToCompute(const QString& question) {
    const QVector<int> selected = dayList_->selectedRowNumbers();
    // The row editor selects the row it lies over; that alone is no choice of rows.
    const int underEdit = editor_->editRow();
    // With row 4 under the editor and only row 4 selected, all listed rows are computed without a
    // question. With rows 4 and 5 selected, just those two are.
    if (selected.size() == 1 && selected.first() == underEdit) {
        QVector<int> all(dayList_->rowCount());
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    return takeRows(question);
}

void DailyPage::stepDay(int days) {
    // A step counts from the loaded day; the picker's date serves only while no day is loaded.
    // From 2011/3/1 a step of -1 gives 2011/2/28. As the silent change of the picker queues
    // nothing, changeDate is called directly.
    if (!body_->isVisible()) return;
    editor_->closeEditor();
    setPickerSilently(document_.day().isValid() ? document_.day().addDays(days)
                                                : datePicker_->date().addDays(days));
    changeDate();
}

void DailyPage::copyPreviousDay() {
    runCommand(main(), [this] {
        focusFor(copyButton_);
        refuseIfClosed(QStringLiteral("把上一天的数据复制到%1").arg(texts::shortDate(document_.day())));
        // This may lie several days back, over days with nothing saved; an invalid date means
        // there is no earlier one.
        const QDate from = document_.previousSavedDay();
        if (!from.isValid()) {
            Prompts::notice(
                main(), QStringLiteral("%1之前没有保存过的工资录入").arg(texts::shortDate(document_.day())));
            return;
        }
        // The selection plays no part: every row listed is offered for filling, and workers
        // outside the current node are left alone.
        QVector<int> rows(dayList_->rowCount());
        std::iota(rows.begin(), rows.end(), 0);
        const QVector<int> entries = entriesOfRows(rows);
        if (sheet_.anyValues(entries) &&
            Prompts::question(main(),
                              QStringLiteral("所列员工当天已有录入的数据，是否用%1的数据替换？")
                                  .arg(texts::shortDate(from)),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        const int filled = document_.copyDay(from, entries);
        shell_.setStatusText(
            QStringLiteral("已按%1填写%2人，尚未保存。").arg(texts::shortDate(from)).arg(filled));
    });
}

// Pastes from the start row down to the end of the list: row 3 of a list of six gives rows 3, 4
// and 5. Rows above the start are not handed to the sheet.
void DailyPage::pasteColumn(int start, int column) {
    runCommand(main(), [&] {
        if (start < 0) return;
        QVector<int> rows;
        for (int row = start; row < dayList_->rowCount(); ++row) rows.push_back(row);
        sheet_.pasteColumn(column, entriesOfRows(rows), QApplication::clipboard()->text());
        // The editor's boxes lie over a row that may just have changed, so they are shown anew
        // with the sheet's values.
        if (editor_->isOpen()) editor_->showBoxes();
    });
}

void DailyPage::fillColumn(int column) {
    runCommand(main(), [&] {
        // From the top of the selection down, as on a spreadsheet, whichever row was picked last; the
        // row editor has committed what its box holds, so a value still being typed there counts.
        QVector<int> rows = dayList_->selectedRowNumbers();
        const int underEdit = editor_->shownRow();
        // The row under the editor joins the selection in its proper place: rows 5 and 6 with row
        // 2 being edited become 2, 5, 6. Without the sort it would come last and no longer be the
        // top row.
        if (underEdit >= 0 && !rows.contains(underEdit)) {
            rows.push_back(underEdit);
            std::sort(rows.begin(), rows.end());
        }
        sheet_.fillDown(column, entriesOfRows(rows));
        if (editor_->isOpen()) editor_->showBoxes();
    });
}

void DailyPage::writeDraft() {
    // A day whose lines are all back to what the file holds leaves nothing to take back.
    const QVector<DaySheet::TypedLine> lines = document_.typedLines();
    if (lines.isEmpty())
        draft_.remove();
    else
        draft_.write({document_.day(), lines});
}

bool DailyPage::offerDraft() {
    // A draft that gives nothing back is removed too, so it is not tried again at the next start.
    const auto found = draft_.read();
    if (!found) {
        draft_.remove();
        return false;
    }
    if (Prompts::question(
            main(),
            QStringLiteral("上次有未保存的 %1 工资录入，是否恢复？").arg(texts::shortDate(found->day)),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        draft_.remove();
        return false;
    }
    // Nothing is restored yet: the lines enter the sheet when loadDay finds the picker on the
    // draft's day. Both must therefore be set before that load, which would otherwise remove the
    // draft.
    restoring_ = found;
    setPickerSilently(found->day);
    return true;
}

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
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "ui/command.h"
#include "ui/prompts.h"
#include "ui/shell.h"
#include "ui/widgets.h"
#include "daily/day_list.h"
#include "daily/row_editor.h"
#include "store/database.h"
#include "store/texts.h"

namespace {

// A tree node's picture: its own image, and image 0 while it is the selected node.
QIcon nodeIcon(int image) {
    QIcon icon;
    icon.addPixmap(dayicons::tree(image).pixmap(16, 24), QIcon::Normal);
    icon.addPixmap(dayicons::tree(0).pixmap(16, 24), QIcon::Selected);
    return icon;
}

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

const QString kAllTypes = QStringLiteral("全部工种");
const QString kUnclassified = QStringLiteral("未分类");

}  // namespace

DailyPage::DailyPage(Shell& shell, QWidget* parent)
    : QObject(parent), shell_(shell), sheet_(shell.db(), shell.state()) {
    pnl2 = buildToolbar(parent);
    pnl3 = buildBody(parent);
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
        if (!settingPicker_) QMetaObject::invokeMethod(this, &DailyPage::dtp1Change, Qt::QueuedConnection);
    });
    connect(btnSave, &QPushButton::clicked, this, [this] { runCommand(main(), [this] { btnSaveClick(); }); });
    connect(btnClear, &QPushButton::clicked, this, &DailyPage::btnClearClick);
    connect(btnAuto, &QPushButton::clicked, this, &DailyPage::btnAutoClick);
    connect(btnSearch2, &QPushButton::clicked, this, &DailyPage::btnSearch2Click);
    connect(edtSearch2, &QLineEdit::returnPressed, this, &DailyPage::btnSearch2Click);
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

    tv1 = new QTreeWidget(spl2);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setAccessibleName(QStringLiteral("工种"));
    tv1->setHeaderHidden(true);
    tv1->setRootIsDecorated(false);
    tv1->setIndentation(19);
    tv1->setIconSize(QSize(16, 24));
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    tv1->setSelectionMode(QAbstractItemView::SingleSelection);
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
    editor_ = new RowEditor(lv2, sheet_, shell_.state(), this);

    lv1 = new QTreeWidget(spl1);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setAccessibleName(QStringLiteral("奖扣记录列表"));
    lv1->setRootIsDecorated(false);
    lv1->setHeaderLabels({QStringLiteral("姓名"), QStringLiteral("额外奖扣"), QStringLiteral("日期"),
                          QStringLiteral("金额"), QStringLiteral("说明")});
    lv1->header()->setMinimumSectionSize(0);
    const int widths[] = {0, 70, 100, 50};
    for (int c = 0; c < 4; ++c) lv1->setColumnWidth(c, widths[c]);
    lv1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv1->setMinimumHeight(40);

    spl1->setStretchFactor(0, 1);
    spl1->setStretchFactor(1, 0);
    spl1->setSizes({340, 110});

    auto* strip = new QWidget(right);
    strip->setObjectName(QStringLiteral("pnlJK"));
    strip->setFixedHeight(34);
    auto* buttons = new QHBoxLayout(strip);
    buttons->setContentsMargins(4, 4, 8, 4);
    buttons->setSpacing(6);
    btnAddJ = namedButton(strip, "btnAddJ", QStringLiteral("添加奖励"));
    btnAddK = namedButton(strip, "btnAddK", QStringLiteral("添加扣罚"));
    btnEdJK = namedButton(strip, "btnEdJK", QStringLiteral("修改"));
    btnDelJK = namedButton(strip, "btnDelJK", QStringLiteral("删除"));
    for (QPushButton* b : {btnAddJ, btnAddK, btnEdJK, btnDelJK}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    lblDayHeji = new QLabel(QStringLiteral("当天合计："), strip);
    lblDayHeji->setObjectName(QStringLiteral("lblDayHeji"));
    lblDayHeji->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = lblDayHeji->font();
    f.setPixelSize(13);
    lblDayHeji->setFont(f);
    buttons->addWidget(lblDayHeji);
    column->addWidget(strip);

    spl2->setStretchFactor(0, 0);
    spl2->setStretchFactor(1, 1);
    spl2->setSizes({130, 620});

    connect(tv1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (node) tv1Changing(node);
    });
    connect(lv2, &QTableWidget::itemSelectionChanged, this, &DailyPage::lv2Change);
    connect(lv2, &DayList::mousePressed, editor_, &RowEditor::lv2MouseDown);
    connect(lv2, &DayList::leftClicked, editor_, &RowEditor::lv2Click);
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
    connect(N6, &QAction::triggered, this, [this] { runCommand(main(), [this] { btnSaveClick(); }); });
    connect(C1, &QAction::triggered, this, &DailyPage::btnClearClick);
    connect(Z1, &QAction::triggered, this, &DailyPage::btnAutoClick);
    connect(N7, &QAction::triggered, this, &DailyPage::N7Click);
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
    actLoadDayArr();
    actLoadDayGzTree();
    showDayTotal();
}

void DailyPage::actLoadDayArr() {
    // The boxes belong to the rows of the sheet being replaced.
    editor_->hideBoxes();
    sheet_.actLoadDayArr(dtp1->dateTime());
    shell_.setStatusText(
        QStringLiteral("进入日常工资录入界面，录入的是%1的工资。").arg(texts::shortDate(dtp1->date())));
}

void DailyPage::actLoadDayGzTree() {
    QTreeWidgetItem* root = nullptr;
    {
        const QSignalBlocker quiet(tv1);
        tv1->clear();
        root = new QTreeWidgetItem(tv1, {kAllTypes});
        root->setIcon(0, nodeIcon(1));
        Query q = shell_.db().query(QStringLiteral("SELECT class_name FROM worker_class ORDER BY rowid"));
        while (q.next()) new QTreeWidgetItem(root, {q.text(0)});
        new QTreeWidgetItem(root, {kUnclassified});
        for (int i = 0; i < root->childCount(); ++i) root->child(i)->setIcon(0, nodeIcon(2));
        tv1->expandAll();
        tv1->setCurrentItem(root);
    }
    tv1Changing(root);
}

void DailyPage::tv1Changing(QTreeWidgetItem* node) {
    editor_->closeEditor();
    lv1->clear();
    lv2->fill(sheet_.entriesOf(node->text(0)), sheet_);
    shell_.state().EditItem = QPersistentModelIndex();
    editor_->hideBoxes();
    lv2Change();
}

void DailyPage::showDayTotal() {
    lblDayHeji->setText(sheet_.dayTotalText());
}

QString DailyPage::nodeCaption() const {
    const QTreeWidgetItem* node = tv1->currentItem();
    return node ? node->text(0) : kAllTypes;
}

void DailyPage::dtp1Change() {
    const QDateTime value = dtp1->dateTime();
    if (value == sheet_.LoadedDate) return;
    runCommand(main(), [&] {
        editor_->closeEditor();
        if (sheet_.DayModified) {
            const auto answer =
                Prompts::question(main(), shell_.state().EdDate + QStringLiteral(" 工资未保存,是否保存?"),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            if (answer != QMessageBox::Yes && answer != QMessageBox::No) {
                setPickerSilently(sheet_.LoadedDate);
                return;
            }
            if (answer == QMessageBox::Yes) {
                // A failed save keeps the day being left on screen with its changes, its date included.
                OnExit back([this, loaded = sheet_.LoadedDate] { setPickerSilently(loaded); });
                btnSaveClick();
                back.dismiss();
            }
        }
        actLoadDayArr();
        lv2->hide();
        if (tv1->topLevelItemCount() == 0) {
            actLoadDayGzTree();
        } else {
            QTreeWidgetItem* root = tv1->topLevelItem(0);
            {
                const QSignalBlocker quiet(tv1);
                tv1->setCurrentItem(root);
            }
            tv1Changing(root);
        }
        lv2->show();
        showDayTotal();
    });
}

void DailyPage::btnSearch2Click() {
    const QString text = edtSearch2->text();
    const int n = lv2->rowCount();
    if (text.isEmpty() || n == 0) return;
    const QVector<int> selected = lv2->selectedRowNumbers();
    int index = selected.isEmpty() ? -1 : selected.first();
    for (int tries = 0; tries < n; ++tries) {
        index = (index + 1) % n;
        if (!lv2->item(index, DayList::ColName)->text().contains(text, Qt::CaseSensitive)) continue;
        const QModelIndex found = lv2->model()->index(index, DayList::ColNo);
        lv2->selectionModel()->select(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        lv2->selectionModel()->setCurrentIndex(found, QItemSelectionModel::NoUpdate);
        lv2->scrollTo(found);
        lv2->setFocus(Qt::OtherFocusReason);
        editor_->closeEditor();
        edtSearch2->setFocus(Qt::OtherFocusReason);
        return;
    }
}

void DailyPage::lv2Change() {
    lv1->clear();
    const bool any = lv2->selectionModel()->hasSelection();
    btnAddJ->setEnabled(any);
    btnAddK->setEnabled(any);
    emit daySelectionChanged();
}

void DailyPage::N7Click() {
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

void DailyPage::btnClearClick() {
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

void DailyPage::btnAutoClick() {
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

void DailyPage::actEdtExitFoc() {
    editor_->closeEditor();
}

bool DailyPage::dayModified() const {
    return sheet_.DayModified;
}

void DailyPage::btnSaveClick() {
    focusFor(btnSave);
    if (sheet_.save()) Prompts::notice(main(), QStringLiteral("保存完成"));
}

/*
 * Shows the records of the chosen workers in a list and turns button, menu and double-click input
 * into dialog calls or deletions. showWorkers stores the workers and the day, then reload queries
 * the database; the add commands later read the same two fields, so they act on what was last
 * shown. The commands do not refresh the list themselves: the payroll file's recordsChanged signal
 * leads back to reload. The edit and delete buttons follow the list's selection, the add buttons
 * the chosen workers.
 */
#include "bonus/reward_panel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "bonus/reward_dialog.h"
#include "bonus/reward_list.h"
#include "bonus/reward_records.h"
#include "store/payroll_file.h"
#include "ui/command.h"
#include "ui/shell.h"
#include "ui/widgets.h"

RewardPanel::RewardPanel(Shell& shell, QWidget* parent) : QWidget(parent), shell_(shell) {
    setObjectName(QStringLiteral("pnlJK"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    list_ = new RewardList(this);
    list_->setObjectName(QStringLiteral("lv1"));
    list_->setAccessibleName(QStringLiteral("奖扣记录列表"));
    list_->setMinimumHeight(40);
    column->addWidget(list_, 1);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("pnlJKButtons"));
    strip->setFixedHeight(34);
    strip_ = new QHBoxLayout(strip);
    strip_->setContentsMargins(4, 4, 8, 4);
    strip_->setSpacing(6);
    addRewardButton_ = namedButton(strip, "btnAddJ", QStringLiteral("添加奖励(&J)"));
    addPenaltyButton_ = namedButton(strip, "btnAddK", QStringLiteral("添加扣罚(&K)"));
    addAdvanceButton_ = namedButton(strip, "btnAddJZ", QStringLiteral("添加借支(&L)"));
    editButton_ = namedButton(strip, "btnEdJK", QStringLiteral("修改"));
    deleteButton_ = namedButton(strip, "btnDelJK", QStringLiteral("删除"));
    for (QPushButton* b : {addRewardButton_, addPenaltyButton_, addAdvanceButton_, editButton_, deleteButton_}) {
        // Disabled until there is something to act on: showWorkers enables the add buttons,
        // rowsSelected the other two.
        b->setEnabled(false);
        strip_->addWidget(b);
    }
    // The stretch takes the spare width, so a widget that addToStrip appends later lands behind
    // it, at the right edge.
    strip_->addStretch(1);
    column->addWidget(strip);

    menu_ = new QMenu(list_);
    menu_->setObjectName(QStringLiteral("pm2"));
    selectAllAction_ = namedAction(menu_, "N17", QStringLiteral("全选"));

    dialog_ = new RewardDialog(shell_, shell_.mainWidget());

    connect(addRewardButton_, &QPushButton::clicked, this, &RewardPanel::addReward);
    connect(addPenaltyButton_, &QPushButton::clicked, this, &RewardPanel::addPenalty);
    connect(addAdvanceButton_, &QPushButton::clicked, this, &RewardPanel::addAdvance);
    connect(editButton_, &QPushButton::clicked, this, &RewardPanel::editSelected);
    connect(deleteButton_, &QPushButton::clicked, this, &RewardPanel::deleteSelected);
    connect(selectAllAction_, &QAction::triggered, this, &RewardPanel::selectAll);
    connect(menu_, &QMenu::aboutToShow, this,
            [this] { selectAllAction_->setVisible(list_->rowCount() > 0); });
    // The position arrives in viewport coordinates, as for any Qt scroll area, so the viewport and
    // not the list maps it to the screen.
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(list_->viewport()->mapToGlobal(pos)); });
    connect(list_, &RewardList::rowsSelected, this, &RewardPanel::rowsSelected);
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] {
        if (list_->selectedRowNumbers().size() == 1) editSelected();
    });
    // reload can throw DbError; running it as a command keeps the exception from leaving a slot
    // that Qt calls.
    connect(&shell_.file(), &PayrollFile::recordsChanged, this,
            [this] { runCommand(shell_.mainWidget(), [this] { reload(); }); });
}

void RewardPanel::addToStrip(QWidget* widget) {
    strip_->addWidget(widget);
}

void RewardPanel::showWorkers(const QVector<Worker>& workers, const QString& date) {
    workers_ = workers;
    date_ = date;
    addRewardButton_->setEnabled(!workers_.isEmpty());
    addPenaltyButton_->setEnabled(!workers_.isEmpty());
    addAdvanceButton_->setEnabled(!workers_.isEmpty());
    // Must come last, since reload reads the workers_ just stored.
    reload();
}

void RewardPanel::reload() {
    // Emptied first: a failed read leaves no rows of other workers on screen.
    list_->setRecords({}, workers_.size() >= 2);
    if (workers_.isEmpty()) return;
    list_->setRecords(rewards::loadRecords(shell_.db(), workers_), workers_.size() >= 2);
}

void RewardPanel::rowsSelected() {
    const int selected = int(list_->selectedRowNumbers().size());
    // With 0 rows selected both are off, with 1 both are on, with 3 only deleting stays possible.
    editButton_->setEnabled(selected == 1);
    deleteButton_->setEnabled(selected >= 1);
}

void RewardPanel::openToAdd(rewards::Kind kind) {
    if (workers_.isEmpty()) return;
    QVector<int> ids;
    for (const Worker& w : workers_) ids.push_back(w.id);
    // The dialog gets the ids of all chosen workers but the name of the first alone; the isEmpty
    // test above is what makes first() valid.
    dialog_->openToAdd(kind, ids, workers_.first().name, date_);
}

void RewardPanel::addReward() {
    openToAdd(rewards::Kind::Reward);
}

void RewardPanel::addPenalty() {
    openToAdd(rewards::Kind::Penalty);
}

void RewardPanel::addAdvance() {
    openToAdd(rewards::Kind::Advance);
}

void RewardPanel::editSelected() {
    const QVector<int> rows = list_->selectedRowNumbers();
    // Tested here as well as by the button state, because this is a public command that can be
    // called without the button.
    if (rows.size() != 1) return;
    dialog_->openToEdit(list_->record(rows.first()));
}

void RewardPanel::deleteSelected() {
    const QVector<int> rows = list_->selectedRowNumbers();
    if (rows.isEmpty()) return;
    runCommand(shell_.mainWidget(), [&] {
        QVector<rewards::Record> shown;
        // Hands over the records as the list shows them, not just their keys, so that
        // deleteRecords can compare them with the file before it deletes.
        for (int row : rows) shown.push_back(list_->record(row));
        rewards::deleteRecords(shell_.db(), shown);
    });
}

void RewardPanel::selectAll() {
    list_->selectAll();
}

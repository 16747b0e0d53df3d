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

    lv1 = new RewardList(this);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setAccessibleName(QStringLiteral("奖扣记录列表"));
    lv1->setMinimumHeight(40);
    column->addWidget(lv1, 1);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("pnlJKButtons"));
    strip->setFixedHeight(34);
    strip_ = new QHBoxLayout(strip);
    strip_->setContentsMargins(4, 4, 8, 4);
    strip_->setSpacing(6);
    btnAddJ = namedButton(strip, "btnAddJ", QStringLiteral("添加奖励"));
    btnAddK = namedButton(strip, "btnAddK", QStringLiteral("添加扣罚"));
    btnEdJK = namedButton(strip, "btnEdJK", QStringLiteral("修改"));
    btnDelJK = namedButton(strip, "btnDelJK", QStringLiteral("删除"));
    for (QPushButton* b : {btnAddJ, btnAddK, btnEdJK, btnDelJK}) {
        b->setEnabled(false);
        strip_->addWidget(b);
    }
    strip_->addStretch(1);
    column->addWidget(strip);

    pm2 = new QMenu(lv1);
    pm2->setObjectName(QStringLiteral("pm2"));
    N17 = namedAction(pm2, "N17", QStringLiteral("全选"));

    dialog_ = new RewardDialog(shell_, shell_.mainWidget());

    connect(btnAddJ, &QPushButton::clicked, this, &RewardPanel::addReward);
    connect(btnAddK, &QPushButton::clicked, this, &RewardPanel::addPenalty);
    connect(btnEdJK, &QPushButton::clicked, this, &RewardPanel::editSelected);
    connect(btnDelJK, &QPushButton::clicked, this, &RewardPanel::deleteSelected);
    connect(N17, &QAction::triggered, this, &RewardPanel::selectAll);
    connect(pm2, &QMenu::aboutToShow, this, [this] { N17->setVisible(lv1->rowCount() > 0); });
    connect(lv1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pm2->popup(lv1->viewport()->mapToGlobal(pos)); });
    connect(lv1, &RewardList::rowsSelected, this, &RewardPanel::rowsSelected);
    connect(lv1, &QAbstractItemView::doubleClicked, this, [this] {
        if (lv1->selectedRowNumbers().size() == 1) editSelected();
    });
    connect(&shell_.file(), &PayrollFile::recordsChanged, this,
            [this] { runCommand(shell_.mainWidget(), [this] { reload(); }); });
}

void RewardPanel::addToStrip(QWidget* widget) {
    strip_->addWidget(widget);
}

void RewardPanel::showWorkers(const QVector<Worker>& workers, const QString& date) {
    workers_ = workers;
    date_ = date;
    btnAddJ->setEnabled(!workers_.isEmpty());
    btnAddK->setEnabled(!workers_.isEmpty());
    reload();
}

void RewardPanel::reload() {
    // Emptied first: a failed read leaves no rows of other workers on screen.
    lv1->setRecords({}, workers_.size() >= 2);
    if (workers_.isEmpty()) return;
    lv1->setRecords(rewards::loadRecords(shell_.db(), workers_), workers_.size() >= 2);
}

void RewardPanel::rowsSelected() {
    const int selected = int(lv1->selectedRowNumbers().size());
    btnEdJK->setEnabled(selected == 1);
    btnDelJK->setEnabled(selected >= 1);
}

void RewardPanel::openToAdd(bool reward) {
    if (workers_.isEmpty()) return;
    QVector<int> ids;
    for (const Worker& w : workers_) ids.push_back(w.id);
    dialog_->openToAdd(reward ? rewards::Kind::Reward : rewards::Kind::Penalty, ids, workers_.first().name,
                       date_);
}

void RewardPanel::addReward() {
    openToAdd(true);
}

void RewardPanel::addPenalty() {
    openToAdd(false);
}

void RewardPanel::editSelected() {
    const QVector<int> rows = lv1->selectedRowNumbers();
    if (rows.size() != 1) return;
    dialog_->openToEdit(lv1->record(rows.first()));
}

void RewardPanel::deleteSelected() {
    const QVector<int> rows = lv1->selectedRowNumbers();
    if (rows.isEmpty()) return;
    runCommand(shell_.mainWidget(), [&] {
        QVector<int> keys;
        for (int row : rows) keys.push_back(lv1->record(row).jkid);
        rewards::deleteRecords(shell_.db(), keys);
        shell_.file().announceRecordsChanged();
    });
}

void RewardPanel::selectAll() {
    lv1->selectAll();
}

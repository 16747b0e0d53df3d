#include "staff/staff_page.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "ui/command.h"
#include "ui/prompts.h"
#include "ui/shell.h"
#include "ui/widgets.h"
#include "staff/roster.h"
#include "staff/staff_list.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "ui/search.h"

StaffPage::StaffPage(Shell& shell, QWidget* parent) : QObject(parent), shell_(shell) {
    pnl1 = new QWidget(parent);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFixedHeight(41);
    auto* bar = new QHBoxLayout(pnl1);
    bar->setContentsMargins(6, 5, 6, 5);
    bar->setSpacing(6);
    btnAddWorker = namedButton(pnl1, "btnAddWorker", QStringLiteral("增加员工(&A)"));
    btnDelWorker = namedButton(pnl1, "btnDelWorker", QStringLiteral("删除员工(&D)"));
    btnEdtWorker = namedButton(pnl1, "btnEdtWorker", QStringLiteral("修改信息(&E)"));
    BtnSetClass = namedButton(pnl1, "BtnSetClass", QStringLiteral("工种设置"));
    edtSearch = searchBox(pnl1, "edtSearch", 140);
    btnSearch = namedButton(pnl1, "btnSearch", QStringLiteral("搜  索 (Enter)"));
    for (QWidget* w : {static_cast<QWidget*>(btnAddWorker), static_cast<QWidget*>(btnDelWorker),
                       static_cast<QWidget*>(btnEdtWorker), static_cast<QWidget*>(BtnSetClass)})
        bar->addWidget(w);
    bar->addSpacing(12);
    bar->addWidget(edtSearch);
    bar->addWidget(btnSearch);
    bar->addStretch(1);

    lvWorker = new StaffList(parent);
    lvWorker->setObjectName(QStringLiteral("lvWorker"));
    lvWorker->setAccessibleName(QStringLiteral("员工列表"));
    lvWorker->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(lvWorker);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = namedAction(PopupMenu1, "N1", QStringLiteral("新增(&A)"));
    N2 = namedAction(PopupMenu1, "N2", QStringLiteral("删除(&D)"));
    N3 = namedAction(PopupMenu1, "N3", QStringLiteral("修改(&E)"));
    PopupMenu1->addSeparator();
    N10 = namedAction(PopupMenu1, "N10", QStringLiteral("分组"));
    N10->setCheckable(true);
    N10->setChecked(true);
    PopupMenu1->addSeparator();
    N5 = namedAction(PopupMenu1, "N5", QStringLiteral("全选(&Z)"));
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        const bool any = !lvWorker->selectedWorkers().isEmpty();
        N2->setEnabled(any);
        N3->setEnabled(any);
    });

    connect(btnAddWorker, &QPushButton::clicked, this, &StaffPage::addWorkerRequested);
    connect(N1, &QAction::triggered, this, &StaffPage::addWorkerRequested);
    connect(btnDelWorker, &QPushButton::clicked, this, &StaffPage::deleteSelectedWorkers);
    connect(N2, &QAction::triggered, this, &StaffPage::deleteSelectedWorkers);
    connect(btnEdtWorker, &QPushButton::clicked, this, &StaffPage::editWorker);
    connect(N3, &QAction::triggered, this, &StaffPage::editWorker);
    connect(lvWorker, &StaffList::doubleClicked, this, &StaffPage::editWorker);
    connect(BtnSetClass, &QPushButton::clicked, this, &StaffPage::setClassRequested);
    connect(btnSearch, &QPushButton::clicked, this, &StaffPage::searchNext);
    connect(edtSearch, &QLineEdit::returnPressed, this, &StaffPage::searchNext);
    connect(N10, &QAction::triggered, this, &StaffPage::toggleGrouping);
    connect(N5, &QAction::triggered, this, &StaffPage::selectAllWorkers);
    connect(lvWorker, &StaffList::customContextMenuRequested, this, &StaffPage::showPopup);
    connect(lvWorker, &StaffList::pressedOn, this, [this](QListWidgetItem* item) {
        pressedId_ = item ? item->data(StaffList::IdRole).toString().toInt() : 0;
    });
    // Whoever changed the roster, and a file opened or replaced: the list shows the file as it is.
    auto reloadList = [this] { runCommand(shell_.mainWidget(), [this] { reload(); }); };
    connect(&shell_.file(), &PayrollFile::rosterChanged, this, reloadList);
    connect(&shell_.file(), &PayrollFile::fileReplaced, this, reloadList);
}

void StaffPage::reload() {
    // A reload forgets the pressed worker; turning the groups on or off keeps him.
    pressedId_ = 0;
    lvWorker->setRoster(loadRoster(shell_.db()));
    shell_.setStatusText(QStringLiteral("进入员工管理界面，共有员工%1人。").arg(workerCount()));
}

int StaffPage::workerCount() const {
    return lvWorker->workerCount();
}

void StaffPage::selectWorker(int id) {
    lvWorker->clearSelection();
    for (int i = 0; i < lvWorker->workerCount(); ++i) {
        QListWidgetItem* item = lvWorker->workerItem(i);
        if (item->data(StaffList::IdRole).toString().toInt() == id) {
            item->setSelected(true);
            lvWorker->scrollToItem(item);
            return;
        }
    }
}

QListWidgetItem* StaffPage::editItem() const {
    if (pressedId_ == 0) return nullptr;
    for (int i = 0; i < lvWorker->workerCount(); ++i) {
        QListWidgetItem* item = lvWorker->workerItem(i);
        if (item->data(StaffList::IdRole).toString().toInt() == pressedId_) return item;
    }
    return nullptr;
}

void StaffPage::editWorker() {
    if (QListWidgetItem* item = editItem())
        emit editWorkerRequested(item->data(StaffList::IdRole).toString().toInt(), item->text(),
                                 item->data(StaffList::ClassNameRole).toString());
}

void StaffPage::deleteSelectedWorkers() {
    const QVector<QListWidgetItem*> selected = lvWorker->selectedWorkers();
    if (selected.isEmpty()) return;
    if (Prompts::ask(shell_.mainWidget(), QStringLiteral("删除员工"),
                     QStringLiteral("删除员工是不可复原的，是否继续？"), QMessageBox::Question,
                     QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    QVector<int> ids;
    for (QListWidgetItem* item : selected) ids.push_back(item->data(StaffList::IdRole).toString().toInt());
    runCommand(shell_.mainWidget(), [&] {
        deleteWorkers(shell_.db(), ids);
        shell_.file().announceRosterChanged();
    });
    lvWorker->setFocus();
}

void StaffPage::searchNext() {
    int from = -1;
    for (int i = 0; i < lvWorker->workerCount(); ++i) {
        if (lvWorker->workerItem(i)->isSelected()) {
            from = i;
            break;
        }
    }
    const int found = nextMatch(lvWorker->workerCount(), from, edtSearch->text(),
                                [this](int i) { return lvWorker->workerItem(i)->text(); });
    if (found < 0) return;
    QListWidgetItem* item = lvWorker->workerItem(found);
    lvWorker->clearSelection();
    item->setSelected(true);
    lvWorker->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    lvWorker->scrollToItem(item);
    lvWorker->setFocus();
    edtSearch->setFocus();
}

void StaffPage::toggleGrouping() {
    lvWorker->setGrouped(!lvWorker->grouped());
    N10->setChecked(lvWorker->grouped());
}

void StaffPage::selectAllWorkers() {
    lvWorker->selectAllWorkers();
}

void StaffPage::showPopup(const QPoint& pos) {
    PopupMenu1->popup(lvWorker->viewport()->mapToGlobal(pos));
}

void StaffPage::focusList() {
    lvWorker->setFocus();
}

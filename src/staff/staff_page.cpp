#include "staff/staff_page.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "app/app_state.h"
#include "ui/command.h"
#include "ui/prompts.h"
#include "ui/shell.h"
#include "ui/widgets.h"
#include "staff/roster.h"
#include "staff/staff_list.h"
#include "store/database.h"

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
    connect(btnDelWorker, &QPushButton::clicked, this, &StaffPage::DelWorder);
    connect(N2, &QAction::triggered, this, &StaffPage::DelWorder);
    connect(btnEdtWorker, &QPushButton::clicked, this, &StaffPage::editWorker);
    connect(N3, &QAction::triggered, this, &StaffPage::editWorker);
    connect(lvWorker, &StaffList::doubleClicked, this, &StaffPage::editWorker);
    connect(BtnSetClass, &QPushButton::clicked, this, &StaffPage::setClassRequested);
    connect(btnSearch, &QPushButton::clicked, this, &StaffPage::btnSearchClick);
    connect(edtSearch, &QLineEdit::returnPressed, this, &StaffPage::btnSearchClick);
    connect(N10, &QAction::triggered, this, &StaffPage::N10Click);
    connect(N5, &QAction::triggered, this, &StaffPage::N5Click);
    connect(lvWorker, &StaffList::customContextMenuRequested, this, &StaffPage::showPopup);
    connect(lvWorker, &StaffList::pressedOn, this, [this](QListWidgetItem* item) {
        shell_.state().EditItem =
            item ? QPersistentModelIndex(lvWorker->indexFromItem(item)) : QPersistentModelIndex();
    });
}

void StaffPage::LoadWorker() {
    // Rebuilding the list drops its items, and with them an EditItem that pointed into it.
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
    const QPersistentModelIndex& e = shell_.state().EditItem;
    if (!e.isValid() || e.model() != lvWorker->model()) return nullptr;
    QListWidgetItem* item = lvWorker->itemFromIndex(e);
    return StaffList::isHeader(item) ? nullptr : item;
}

void StaffPage::editWorker() {
    if (editItem()) emit editWorkerRequested();
}

void StaffPage::DelWorder() {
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
        LoadWorker();
    });
    lvWorker->setFocus();
}

void StaffPage::btnSearchClick() {
    const QString text = edtSearch->text();
    const int n = lvWorker->workerCount();
    if (text.isEmpty() || n == 0) return;
    int index = -1;
    for (int i = 0; i < n; ++i) {
        if (lvWorker->workerItem(i)->isSelected()) {
            index = i;
            break;
        }
    }
    for (int tries = 0; tries < n; ++tries) {
        index = (index + 1) % n;
        QListWidgetItem* item = lvWorker->workerItem(index);
        if (item->text().contains(text, Qt::CaseSensitive)) {
            lvWorker->clearSelection();
            item->setSelected(true);
            lvWorker->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            lvWorker->scrollToItem(item);
            lvWorker->setFocus();
            edtSearch->setFocus();
            return;
        }
    }
}

void StaffPage::N10Click() {
    lvWorker->setGrouped(!lvWorker->grouped());
    N10->setChecked(lvWorker->grouped());
}

void StaffPage::N5Click() {
    lvWorker->selectAllWorkers();
}

void StaffPage::showPopup(const QPoint& pos) {
    PopupMenu1->popup(lvWorker->viewport()->mapToGlobal(pos));
}

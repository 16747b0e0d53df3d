/*
 * Runs the staff page: toolbar buttons and the list's menu lead to the same slots, which either
 * emit a request or work on the database directly. Two things name a worker and are kept apart.
 * pressedId_, the last worker the mouse went down on, decides whom editWorker opens; the list's
 * selection decides whom deleteSelectedWorkers takes and where searchNext starts. Changes to the
 * file come back through its signals to reload, which rebuilds the list and the status text.
 */
#include "staff/staff_page.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "reports/writers.h"
#include "staff/roster.h"
#include "staff/roster_import.h"
#include "staff/staff_list.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "ui/command.h"
#include "ui/first_start.h"
#include "ui/prompts.h"
#include "ui/search.h"
#include "ui/shell.h"
#include "ui/widgets.h"

StaffPage::StaffPage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("pnl1"));
    toolbar_->setFixedHeight(41);
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(6, 5, 6, 5);
    bar->setSpacing(6);
    addWorkerButton_ = namedButton(toolbar_, "btnAddWorker", QStringLiteral("增加员工(&A)"));
    deleteWorkerButton_ = namedButton(toolbar_, "btnDelWorker", QStringLiteral("删除员工(&D)"));
    editWorkerButton_ = namedButton(toolbar_, "btnEdtWorker", QStringLiteral("修改信息(&E)"));
    jobTypesButton_ = namedButton(toolbar_, "BtnSetClass", QStringLiteral("工种设置(&G)"));
    pricesButton_ = namedButton(toolbar_, "btnPrices", QStringLiteral("工价设置"));
    importButton_ = namedButton(toolbar_, "btnImportWorkers", QStringLiteral("导入员工"));
    exportButton_ = namedButton(toolbar_, "btnExportWorkers", QStringLiteral("导出员工"));
    searchBox_ = searchBox(toolbar_, "edtSearch", 140);
    searchButton_ = namedButton(toolbar_, "btnSearch", QStringLiteral("搜  索 (Enter)"));
    for (QWidget* w : {static_cast<QWidget*>(addWorkerButton_), static_cast<QWidget*>(deleteWorkerButton_),
                       static_cast<QWidget*>(editWorkerButton_), static_cast<QWidget*>(jobTypesButton_),
                       static_cast<QWidget*>(pricesButton_),
                       static_cast<QWidget*>(importButton_), static_cast<QWidget*>(exportButton_)})
        bar->addWidget(w);
    bar->addSpacing(12);
    bar->addWidget(searchBox_);
    bar->addWidget(searchButton_);
    bar->addStretch(1);

    staffList_ = new StaffList(this);
    staffList_->setObjectName(QStringLiteral("lvWorker"));
    staffList_->setAccessibleName(QStringLiteral("员工列表"));
    staffList_->setContextMenuPolicy(Qt::CustomContextMenu);
    new FirstStartGuide(shell_, staffList_, "pnlFirstStaff", QStringLiteral("名单上还没有员工。"));

    listMenu_ = new QMenu(staffList_);
    listMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    addWorkerAction_ = namedAction(listMenu_, "N1", QStringLiteral("新增(&A)"));
    deleteWorkerAction_ = namedAction(listMenu_, "N2", QStringLiteral("删除(&D)"));
    editWorkerAction_ = namedAction(listMenu_, "N3", QStringLiteral("修改(&E)"));
    listMenu_->addSeparator();
    groupingAction_ = namedAction(listMenu_, "N10", QStringLiteral("分组"));
    groupingAction_->setCheckable(true);
    groupingAction_->setChecked(true);
    listMenu_->addSeparator();
    selectAllAction_ = namedAction(listMenu_, "N5", QStringLiteral("全选(&Z)"));
    // Set each time the menu is about to open, since the selection changes without the menu being
    // told.
    connect(listMenu_, &QMenu::aboutToShow, this, [this] {
        const bool any = !staffList_->selectedWorkers().isEmpty();
        deleteWorkerAction_->setEnabled(any);
        editWorkerAction_->setEnabled(any);
    });

    connect(addWorkerButton_, &QPushButton::clicked, this, &StaffPage::addWorkerRequested);
    connect(addWorkerAction_, &QAction::triggered, this, &StaffPage::addWorkerRequested);
    connect(deleteWorkerButton_, &QPushButton::clicked, this, &StaffPage::deleteSelectedWorkers);
    connect(deleteWorkerAction_, &QAction::triggered, this, &StaffPage::deleteSelectedWorkers);
    connect(editWorkerButton_, &QPushButton::clicked, this, &StaffPage::editWorker);
    connect(editWorkerAction_, &QAction::triggered, this, &StaffPage::editWorker);
    connect(staffList_, &StaffList::doubleClicked, this, &StaffPage::editWorker);
    connect(jobTypesButton_, &QPushButton::clicked, this, &StaffPage::setClassRequested);
    connect(pricesButton_, &QPushButton::clicked, this, &StaffPage::priceListRequested);
    connect(importButton_, &QPushButton::clicked, this, &StaffPage::importRequested);
    connect(exportButton_, &QPushButton::clicked, this, &StaffPage::exportRoster);
    connect(searchButton_, &QPushButton::clicked, this, &StaffPage::searchNext);
    connect(searchBox_, &QLineEdit::returnPressed, this, &StaffPage::searchNext);
    // triggered and not toggled: toggleGrouping calls setChecked itself, and toggled would answer
    // that call too.
    connect(groupingAction_, &QAction::triggered, this, &StaffPage::toggleGrouping);
    connect(selectAllAction_, &QAction::triggered, this, &StaffPage::selectAllWorkers);
    connect(staffList_, &StaffList::customContextMenuRequested, this, &StaffPage::showPopup);
    // A press with any button counts, so a right click also picks the worker for 修改. Empty space
    // or a header gives 0, which editItem takes as nobody, so a double click there opens nothing.
    connect(staffList_, &StaffList::pressedOn, this, [this](QListWidgetItem* item) {
        pressedId_ = item ? item->data(StaffList::IdRole).toString().toInt() : 0;
    });
    // Whoever changed the roster, and a file opened or replaced: the list shows the file as it is.
    auto reloadList = [this] { runCommand(shell_.mainWidget(), [this] { reload(); }); };
    // deleteSelectedWorkers does not refresh the list itself; it counts on this signal.
    connect(&shell_.file(), &PayrollFile::rosterChanged, this, reloadList);
    connect(&shell_.file(), &PayrollFile::fileReplaced, this, reloadList);
    setParts(toolbar_, staffList_);
}

void StaffPage::reload() {
    // A reload forgets the pressed worker; turning the groups on or off keeps him.
    pressedId_ = 0;
    // The roster is read before the list is touched, so if loadRoster throws, the old rows stay on
    // screen. The status text has to follow, because it counts the list's items.
    staffList_->setRoster(loadRoster(shell_.db()));
    shell_.setStatusText(enteredStatus());
}

QString StaffPage::enteredStatus() const {
    return QStringLiteral("进入员工管理界面，共有员工%1人。").arg(workerCount());
}

void StaffPage::pressedAgain() {
    forgetPressedRow();
    // Counts the items already in the list; the file is not read again.
    shell_.setStatusText(enteredStatus());
}

int StaffPage::workerCount() const {
    return staffList_->workerCount();
}

// An id that is not in the list leaves nothing selected. pressedId_ is not changed, so editWorker
// still goes by the last mouse press.
void StaffPage::selectWorker(int id) {
    staffList_->clearSelection();
    for (int i = 0; i < staffList_->workerCount(); ++i) {
        QListWidgetItem* item = staffList_->workerItem(i);
        if (item->data(StaffList::IdRole).toString().toInt() == id) {
            item->setSelected(true);
            staffList_->scrollToItem(item);
            return;
        }
    }
}

// Looks the worker up by id each time, because setRoster deletes the items and a kept pointer
// would not outlive a reload. Returns nullptr when nobody was pressed or the id is no longer
// listed.
QListWidgetItem* StaffPage::editItem() const {
    if (pressedId_ == 0) return nullptr;
    for (int i = 0; i < staffList_->workerCount(); ++i) {
        QListWidgetItem* item = staffList_->workerItem(i);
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
    const QVector<QListWidgetItem*> selected = staffList_->selectedWorkers();
    if (selected.isEmpty()) return;
    // The items' data is copied before the question is asked. If the roster changes while it is
    // open, the list is rebuilt and the item pointers are gone.
    QVector<ShownWorker> shown;
    QVector<int> ids;
    for (QListWidgetItem* item : selected) {
        shown.push_back({item->data(StaffList::IdRole).toString().toInt(), item->text(),
                         item->data(StaffList::ClassNameRole).toString()});
        ids.push_back(shown.back().id);
    }
    WorkerHoldings holdings;
    // The question needs these figures, so when they cannot be read nothing is asked and nothing
    // deleted.
    if (!runCommand(shell_.mainWidget(), [&] { holdings = holdingsOf(shell_.db(), ids); })) return;
    if (Prompts::ask(shell_.mainWidget(), QStringLiteral("删除员工"),
                     deleteQuestion(int(ids.size()), holdings), QMessageBox::Question,
                     QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // Passes on the names and job types that were on screen when the user asked for the deletion,
    // not a fresh read.
    runCommand(shell_.mainWidget(), [&] { deleteWorkers(shell_.db(), shown); });
    staffList_->setFocus();
}

void StaffPage::searchNext() {
    // The search starts from the first selected worker in load order, which can differ from the
    // screen order while groups are on. With workers 4 and 9 selected it is 4; with none it stays
    // -1.
    int from = -1;
    for (int i = 0; i < staffList_->workerCount(); ++i) {
        if (staffList_->workerItem(i)->isSelected()) {
            from = i;
            break;
        }
    }
    const int found = nextMatch(staffList_->workerCount(), from, searchBox_->text(),
                                [this](int i) { return staffList_->workerItem(i)->text(); });
    // A negative result means no match; the selection is left as it was.
    if (found < 0) return;
    QListWidgetItem* item = staffList_->workerItem(found);
    // setSelected adds to an extended selection. If worker 2 stayed selected beside a found worker
    // 7, the next search would start from 2 again and not move past 7.
    staffList_->clearSelection();
    item->setSelected(true);
    // NoUpdate moves the current item without letting it apply a selection of its own.
    staffList_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    staffList_->scrollToItem(item);
    staffList_->setFocus();
    // The focus ends in the search box, so pressing Enter again goes on from the worker just
    // selected.
    searchBox_->setFocus();
}

void StaffPage::toggleGrouping() {
    staffList_->setGrouped(!staffList_->grouped());
    // A click has already flipped the checkable action by itself; taking the state from the list
    // keeps the two in step however the slot was called.
    groupingAction_->setChecked(staffList_->grouped());
}

void StaffPage::selectAllWorkers() {
    staffList_->selectAllWorkers();
}

void StaffPage::exportRoster() {
    QString path = Prompts::saveFileName(shell_.mainWidget(), QStringLiteral("Excel 工作簿 (*.xlsx)"),
                                         QStringLiteral("员工名单.xlsx"));
    if (path.isEmpty()) return;
    // The name is completed before the test for an existing file, so the question is about the
    // file that will be written. 名单 becomes 名单.xlsx and 名单.csv becomes 名单.csv.xlsx, while 名单.XLSX
    // stays as it is.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    if (QFileInfo::exists(path) &&
        Prompts::question(
            shell_.mainWidget(),
            QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // Read before the writer is called, so a failed read leaves a file already at that path
    // untouched.
    QVector<QVariantList> rows;
    if (!runCommand(shell_.mainWidget(), [&] { rows = rosterExportRows(shell_.db()); })) return;
    const QString failed = report::writeTableXlsx(QStringLiteral("员工"), rosterExportHeader(), rows, path);
    // The writer reports by text: empty means the file was written, anything else is the message
    // to show.
    if (!failed.isEmpty()) {
        Prompts::error(shell_.mainWidget(), failed);
        return;
    }
    // The path is filled in last, so a percent sign followed by a digit in it is not taken for a
    // place to fill.
    shell_.setStatusText(
        QStringLiteral("已导出员工%1人到 %2").arg(rows.size()).arg(QDir::toNativeSeparators(path)));
}

void StaffPage::showPopup(const QPoint& pos) {
    // The position comes in the viewport's coordinates, so it is mapped through the viewport and
    // not the list, whose frame would shift it. popup returns at once; the chosen action arrives
    // later by its signal.
    listMenu_->popup(staffList_->viewport()->mapToGlobal(pos));
}

void StaffPage::focusList() {
    staffList_->setFocus();
}

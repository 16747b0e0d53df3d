/*
 * Lets the user enter a name and pick a job type, then writes a new worker or a changed one to the
 * payroll file. One of the two open methods shows the window, refills the job-type list, sets the
 * mode and places the window; save then reads that mode together with the name box and the
 * selected row. Each list row carries its class id as hidden data, so the caption is never turned
 * back into an id. Database work goes through runCommand, whose result decides whether the dialog
 * closes. The same window serves each opening, so whatever an earlier opening left in the fields
 * has to be overwritten.
 */
#include "staff/worker_dialog.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "staff/job_types.h"
#include "staff/workers.h"
#include "store/payroll_file.h"
#include "ui/colors.h"
#include "ui/command.h"
#include "ui/icons.h"
#include "ui/prompts.h"
#include "ui/shell.h"

namespace {

// The icons are built on the first call rather than at program start, because QIcon needs a
// running GUI application. Being static, they stay valid behind the returned reference.
const QIcon& rowPicture(bool selected) {
    static const QIcon arrow(icons::arrow());
    static const QIcon pencil(icons::pencil());
    return selected ? arrow : pencil;
}

}  // namespace

WorkerDialog::WorkerDialog(Shell& shell, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      shell_(shell) {
    setObjectName(QStringLiteral("FmWorker"));
    setWindowTitle(QStringLiteral("员工信息"));
    setModal(false);
    setFixedSize(257, 247);

    auto* nameLabel = new QLabel(QStringLiteral("姓名:"), this);
    nameBox_ = new QLineEdit(this);
    nameBox_->setObjectName(QStringLiteral("edt1"));
    nameBox_->setAccessibleName(QStringLiteral("姓名"));
    nameLabel->setBuddy(nameBox_);

    auto* classLabel = new QLabel(QStringLiteral("工种:"), this);
    jobTypeList_ = new QTableWidget(0, 1, this);
    jobTypeList_->setObjectName(QStringLiteral("lv1"));
    jobTypeList_->setAccessibleName(QStringLiteral("工种"));
    jobTypeList_->horizontalHeader()->hide();
    jobTypeList_->horizontalHeader()->setStretchLastSection(true);
    jobTypeList_->verticalHeader()->hide();
    jobTypeList_->verticalHeader()->setDefaultSectionSize(20);
    jobTypeList_->setShowGrid(true);
    jobTypeList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    jobTypeList_->setSelectionMode(QAbstractItemView::SingleSelection);
    jobTypeList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    jobTypeList_->setIconSize(QSize(16, 16));
    jobTypeList_->setWordWrap(false);
    QPalette pal = jobTypeList_->palette();
    // Both colour groups get the same highlight, so the chosen row looks the same while the dialog
    // is inactive, and its text keeps the normal colour.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, colors::inactiveCaption());
        pal.setColor(g, QPalette::HighlightedText, pal.color(g, QPalette::Text));
    }
    jobTypeList_->setPalette(pal);
    classLabel->setBuddy(jobTypeList_);

    okButton_ = new QPushButton(QStringLiteral("新增"), this);
    okButton_->setObjectName(QStringLiteral("btnOk"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("取消"), this);
    cancelButton_->setObjectName(QStringLiteral("btnCancel"));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 8, 10, 10);
    col->setSpacing(4);
    col->addWidget(nameLabel);
    col->addWidget(nameBox_);
    col->addSpacing(4);
    col->addWidget(classLabel);
    col->addWidget(jobTypeList_, 1);
    col->addSpacing(4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    col->addLayout(buttons);

    setTabOrder(nameBox_, jobTypeList_);
    setTabOrder(jobTypeList_, okButton_);
    setTabOrder(okButton_, cancelButton_);

    connect(okButton_, &QPushButton::clicked, this, &WorkerDialog::save);
    connect(cancelButton_, &QPushButton::clicked, this, &WorkerDialog::cancel);
    connect(jobTypeList_, &QTableWidget::itemSelectionChanged, this, &WorkerDialog::updatePictures);
    connect(jobTypeList_, &QTableWidget::itemDoubleClicked, this, [this](QTableWidgetItem* item) {
        // save takes the job type from the selection, so the double-clicked row is selected first.
        jobTypeList_->selectRow(item->row());
        save();
    });
}

// The types are loaded before the table is touched, so an exception from the load leaves the old
// rows standing. The resizing at the end relies on the list's laid-out height, which is why both
// open methods call show first.
void WorkerDialog::fillJobTypeList() {
    const QVector<JobTypeRow> types = loadJobTypes(shell_.db());
    jobTypeList_->clearContents();
    jobTypeList_->setRowCount(0);
    jobTypeList_->setRowCount(int(types.size()) + 1);
    auto put = [this](int row, const QString& caption, int id) {
        auto* item = new QTableWidgetItem(caption);
        item->setData(ClassIdRole, QString::number(id));
        // This must agree with the pencil set below, since updatePictures skips rows whose stored
        // number already fits.
        item->setData(PictureRole, 1);
        item->setIcon(rowPicture(false));
        jobTypeList_->setItem(row, 0, item);
    };
    for (int i = 0; i < types.size(); ++i) put(i, types[i].name, types[i].id);
    // The extra last row has id 0, which save passes on like any other class id.
    put(int(types.size()), QStringLiteral("不分类"), 0);
    jobTypeList_->clearSelection();
    jobTypeList_->setCurrentItem(nullptr);
    // The whole list shows without a scroll bar, as far as the screen allows.
    const int listHeight = jobTypeList_->rowCount() * jobTypeList_->verticalHeader()->defaultSectionSize() +
                           2 * jobTypeList_->frameWidth();
    const int room = screen() ? screen()->availableGeometry().height() - 80 : 600;
    // Only a shortfall counts, so a shorter list does not shrink the dialog. For example, 10 rows
    // of 20 px with a 1 px frame need 202 px; if the list has 120, the dialog grows by 82, from
    // 247 to 329, unless the screen leaves less room.
    const int grow = std::max(0, listHeight - jobTypeList_->height());
    setFixedSize(257, std::min(std::max(247, height() + grow), std::max(247, room)));
}

// When no row has this id, for instance because the job type has since been deleted, the selection
// stays as it was.
void WorkerDialog::selectClassId(int classId) {
    for (int r = 0; r < jobTypeList_->rowCount(); ++r) {
        if (jobTypeList_->item(r, 0)->data(ClassIdRole).toString().toInt() == classId) {
            jobTypeList_->selectRow(r);
            jobTypeList_->scrollToItem(jobTypeList_->item(r, 0));
            return;
        }
    }
}

void WorkerDialog::openForAdding() {
    show();
    raise();
    activateWindow();
    adding_ = true;
    editedId_ = 0;
    setWindowTitle(QStringLiteral("新增员工"));
    okButton_->setText(QStringLiteral("新增"));
    nameBox_->clear();
    runCommand(this, [this] { fillJobTypeList(); });
    // Workers are mostly added several of one job type in a row.
    if (lastClassId_ >= 0) selectClassId(lastClassId_);
    if (QWidget* main = shell_.mainWidget()) {
        // Centred over the main window, as it was laid out.
        const QRect m = main->frameGeometry();
        // Placed after the list is filled, because filling may change the height that the centring
        // uses.
        move(m.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    nameBox_->setFocus();
}

// The job type arrives as a name, so its row is found by caption. With an empty or unlisted name
// no row is selected, not even "不分类", and save then passes no class id unless the user picks one.
void WorkerDialog::openForEditing(int id, const QString& name, const QString& className) {
    show();
    raise();
    activateWindow();
    runCommand(this, [this] { fillJobTypeList(); });
    adding_ = false;
    nameBox_->setText(name);
    editedId_ = id;
    shownName_ = name;
    shownClassName_ = className;
    if (!className.isEmpty()) {
        for (int r = 0; r < jobTypeList_->rowCount(); ++r) {
            if (jobTypeList_->item(r, 0)->text() == className) {
                jobTypeList_->selectRow(r);
                jobTypeList_->scrollToItem(jobTypeList_->item(r, 0));
                break;
            }
        }
    }
    setWindowTitle(QStringLiteral("修改信息"));
    okButton_->setText(QStringLiteral("确定"));
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    // screenAt gives null when the pointer lies on no screen; the dialog's own screen is used
    // then.
    if (!screen) screen = this->screen();
    move(placeNearPointer(pointer, frameGeometry().size(), screen->availableGeometry()));
    nameBox_->setFocus();
}

// QRect's right and bottom are the last pixels inside, hence the + 1. With a 1920 x 1040 screen at
// 0,0, a 260 x 280 frame and the pointer at (1800, 60), x goes from 1850 back to 1660 and y from
// -45 to 0. The outer max wins when the frame is larger than the screen, keeping the top left
// corner visible.
QPoint WorkerDialog::placeNearPointer(const QPoint& pointer, const QSize& frame, const QRect& screen) {
    int x = pointer.x() + 50;
    int y = pointer.y() - 105;
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - frame.width()));
    y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - frame.height()));
    return {x, y};
}

int WorkerDialog::selectedClassId() const {
    const QList<QTableWidgetItem*> sel = jobTypeList_->selectedItems();
    if (sel.isEmpty()) return -1;
    return sel.first()->data(ClassIdRole).toString().toInt();
}

void WorkerDialog::save() {
    const QString name = nameBox_->text();
    if (name.isEmpty()) {
        Prompts::question(this, QStringLiteral("姓名无填写"), QMessageBox::Ok);
        nameBox_->setFocus();
        return;
    }
    const int classId = selectedClassId();
    bool sameName = false;
    // The order of the conditions matters: the lambda fills sameName before it is tested. A
    // duplicate name is allowed once confirmed, and edits are not asked about.
    if (adding_ && runCommand(this, [&] { sameName = workerNameExists(shell_.db(), name); }) && sameName &&
        Prompts::question(this, QStringLiteral("已有同名员工“%1”，仍要添加吗？").arg(name),
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        nameBox_->setFocus();
        nameBox_->selectAll();
        return;
    }
    int newId = 0;
    const bool written = runCommand(this, [&] {
        // Without a selected row, a new worker gets class 0, the same as "不分类". An edit passes
        // nullopt instead, which keeps "nothing chosen" distinct from a deliberate choice of
        // "不分类".
        if (adding_)
            newId = addWorker(shell_.db(), name, classId < 0 ? 0 : classId);
        else
            updateWorker(shell_.db(), {editedId_, shownName_, shownClassName_}, name,
                         classId < 0 ? std::nullopt : std::optional<int>(classId));
    });
    // A failed write keeps the dialog open with what was typed. The pages reload as the write commits and
    // report their own failures, so a failed reload never keeps it open: a second OK would add the same
    // worker twice.
    if (!written) return;
    if (adding_) {
        // Remembered only after a successful write. Storing 0 rather than -1 makes the next
        // opening for adding select "不分类".
        lastClassId_ = classId < 0 ? 0 : classId;
        emit workerAdded(newId);
    }
    accept();
}

void WorkerDialog::cancel() {
    reject();
}

// Runs on each selection change and compares every row's stored picture number with its selection
// state, so only rows that changed get a new icon.
void WorkerDialog::updatePictures() {
    for (int r = 0; r < jobTypeList_->rowCount(); ++r) {
        QTableWidgetItem* item = jobTypeList_->item(r, 0);
        // A row has no item between setRowCount and the put that fills it.
        if (!item) continue;
        const bool sel = item->isSelected();
        if (item->data(PictureRole).toInt() == (sel ? 2 : 1)) continue;
        item->setData(PictureRole, sel ? 2 : 1);
        item->setIcon(rowPicture(sel));
    }
}

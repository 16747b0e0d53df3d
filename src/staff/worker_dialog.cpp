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

#include "ui/colors.h"
#include "ui/command.h"
#include "ui/icons.h"
#include "ui/prompts.h"
#include "ui/shell.h"
#include "staff/job_types.h"
#include "staff/workers.h"
#include "store/payroll_file.h"

namespace {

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
    edt1 = new QLineEdit(this);
    edt1->setObjectName(QStringLiteral("edt1"));
    edt1->setAccessibleName(QStringLiteral("姓名"));
    nameLabel->setBuddy(edt1);

    auto* classLabel = new QLabel(QStringLiteral("工种:"), this);
    lv1 = new QTableWidget(0, 1, this);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setAccessibleName(QStringLiteral("工种"));
    lv1->horizontalHeader()->hide();
    lv1->horizontalHeader()->setStretchLastSection(true);
    lv1->verticalHeader()->hide();
    lv1->verticalHeader()->setDefaultSectionSize(20);
    lv1->setShowGrid(true);
    lv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv1->setSelectionMode(QAbstractItemView::SingleSelection);
    lv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv1->setIconSize(QSize(16, 16));
    lv1->setWordWrap(false);
    QPalette pal = lv1->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, colors::inactiveCaption());
        pal.setColor(g, QPalette::HighlightedText, pal.color(g, QPalette::Text));
    }
    lv1->setPalette(pal);
    classLabel->setBuddy(lv1);

    btnOk = new QPushButton(QStringLiteral("新增"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 8, 10, 10);
    col->setSpacing(4);
    col->addWidget(nameLabel);
    col->addWidget(edt1);
    col->addSpacing(4);
    col->addWidget(classLabel);
    col->addWidget(lv1, 1);
    col->addSpacing(4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    col->addLayout(buttons);

    setTabOrder(edt1, lv1);
    setTabOrder(lv1, btnOk);
    setTabOrder(btnOk, btnCancel);

    connect(btnOk, &QPushButton::clicked, this, &WorkerDialog::save);
    connect(btnCancel, &QPushButton::clicked, this, &WorkerDialog::cancel);
    connect(lv1, &QTableWidget::itemSelectionChanged, this, &WorkerDialog::updatePictures);
    connect(lv1, &QTableWidget::itemDoubleClicked, this, [this](QTableWidgetItem* item) {
        lv1->selectRow(item->row());
        save();
    });
}

void WorkerDialog::fillJobTypeList() {
    const QVector<JobTypeRow> types = loadJobTypes(shell_.db());
    lv1->clearContents();
    lv1->setRowCount(0);
    lv1->setRowCount(int(types.size()) + 1);
    auto put = [this](int row, const QString& caption, int id) {
        auto* item = new QTableWidgetItem(caption);
        item->setData(ClassIdRole, QString::number(id));
        item->setData(PictureRole, 1);
        item->setIcon(rowPicture(false));
        lv1->setItem(row, 0, item);
    };
    for (int i = 0; i < types.size(); ++i) put(i, types[i].name, types[i].id);
    put(int(types.size()), QStringLiteral("不分类"), 0);
    lv1->clearSelection();
    lv1->setCurrentItem(nullptr);
}

void WorkerDialog::openForAdding() {
    show();
    raise();
    activateWindow();
    adding_ = true;
    editedId_ = 0;
    setWindowTitle(QStringLiteral("新增员工"));
    btnOk->setText(QStringLiteral("新增"));
    edt1->clear();
    runCommand(this, [this] { fillJobTypeList(); });
    if (QWidget* main = shell_.mainWidget()) {
        // Centred over the main window, as it was laid out.
        const QRect m = main->frameGeometry();
        move(m.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    edt1->setFocus();
}

void WorkerDialog::openForEditing(int id, const QString& name, const QString& className) {
    show();
    raise();
    activateWindow();
    runCommand(this, [this] { fillJobTypeList(); });
    adding_ = false;
    edt1->setText(name);
    editedId_ = id;
    if (!className.isEmpty()) {
        for (int r = 0; r < lv1->rowCount(); ++r) {
            if (lv1->item(r, 0)->text() == className) {
                lv1->selectRow(r);
                lv1->scrollToItem(lv1->item(r, 0));
                break;
            }
        }
    }
    setWindowTitle(QStringLiteral("修改信息"));
    btnOk->setText(QStringLiteral("确定"));
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = this->screen();
    move(placeNearPointer(pointer, frameGeometry().size(), screen->availableGeometry()));
    edt1->setFocus();
}

QPoint WorkerDialog::placeNearPointer(const QPoint& pointer, const QSize& frame, const QRect& screen) {
    int x = pointer.x() + 50;
    int y = pointer.y() - 105;
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - frame.width()));
    y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - frame.height()));
    return {x, y};
}

int WorkerDialog::selectedClassId() const {
    const QList<QTableWidgetItem*> sel = lv1->selectedItems();
    if (sel.isEmpty()) return -1;
    return sel.first()->data(ClassIdRole).toString().toInt();
}

void WorkerDialog::save() {
    const QString name = edt1->text();
    if (name.isEmpty()) {
        Prompts::question(this, QStringLiteral("姓名无填写"), QMessageBox::Ok);
        edt1->setFocus();
        return;
    }
    const int classId = selectedClassId();
    int newId = 0;
    const bool written = runCommand(this, [&] {
        if (adding_)
            newId = addWorker(shell_.db(), name, classId < 0 ? 0 : classId);
        else
            updateWorker(shell_.db(), editedId_, name,
                         classId < 0 ? std::nullopt : std::optional<int>(classId));
    });
    // A failed write keeps the dialog open with what was typed; a failed reload must not, or a second
    // OK would add the same worker twice.
    if (!written) return;
    shell_.file().announceRosterChanged();
    if (adding_) emit workerAdded(newId);
    accept();
}

void WorkerDialog::cancel() {
    reject();
}

void WorkerDialog::updatePictures() {
    for (int r = 0; r < lv1->rowCount(); ++r) {
        QTableWidgetItem* item = lv1->item(r, 0);
        if (!item) continue;
        const bool sel = item->isSelected();
        if (item->data(PictureRole).toInt() == (sel ? 2 : 1)) continue;
        item->setData(PictureRole, sel ? 2 : 1);
        item->setIcon(rowPicture(sel));
    }
}

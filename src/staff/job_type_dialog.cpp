#include "staff/job_type_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/colors.h"
#include "ui/command.h"
#include "ui/icons.h"
#include "ui/prompts.h"
#include "ui/shell.h"
#include "ui/widgets.h"
#include "staff/staff_list.h"
#include "store/payroll_file.h"

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* b = namedButton(parent, name, caption);
    // No button may take Enter: the dialog is confirmed only by clicking OK.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

JobTypeDialog::JobTypeDialog(Shell& shell, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      shell_(shell) {
    setObjectName(QStringLiteral("FmSetClass"));
    setWindowTitle(QStringLiteral("工种"));
    setModal(false);
    resize(330, 380);

    lv1 = new QTableWidget(0, 2, this);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setAccessibleName(QStringLiteral("工种"));
    lv1->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("工种名称")});
    lv1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    lv1->horizontalHeader()->resizeSection(0, 40);
    lv1->horizontalHeader()->setStretchLastSection(true);
    lv1->horizontalHeader()->setSectionsClickable(false);
    lv1->horizontalHeader()->setHighlightSections(false);
    lv1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lv1->verticalHeader()->hide();
    lv1->verticalHeader()->setDefaultSectionSize(22);
    lv1->setShowGrid(true);
    lv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv1->setSelectionMode(QAbstractItemView::SingleSelection);
    lv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv1->setIconSize(QSize(16, 16));
    lv1->setWordWrap(false);
    lv1->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette pal = lv1->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, colors::inactiveCaption());
        pal.setColor(g, QPalette::HighlightedText, pal.color(g, QPalette::Text));
    }
    lv1->setPalette(pal);
    lv1->viewport()->installEventFilter(this);

    // A child of the list's viewport, so it scrolls with the cell it covers.
    edt1 = new QLineEdit(lv1->viewport());
    edt1->setObjectName(QStringLiteral("edt1"));
    edt1->setAccessibleName(QStringLiteral("工种名称"));
    edt1->setFrame(false);
    edt1->hide();
    edt1->installEventFilter(this);

    pm1 = new QMenu(lv1);
    pm1->setObjectName(QStringLiteral("pm1"));
    N1 = pm1->addAction(QStringLiteral("重命名(&R)"));
    N1->setObjectName(QStringLiteral("N1"));

    btnAdd = button(this, "btnAdd", QStringLiteral("增加工种(&A)"));
    btnDel = button(this, "btnDel", QStringLiteral("删除工种(&D)"));
    btnOK = button(this, "btnOK", QStringLiteral("确定(&O)"));
    btnCancel = button(this, "btnCancel", QStringLiteral("取消(&C)"));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(8);
    col->addWidget(lv1, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(btnAdd);
    row->addWidget(btnDel);
    row->addStretch(1);
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    col->addLayout(row);

    connect(btnAdd, &QPushButton::clicked, this, &JobTypeDialog::addRow);
    connect(btnDel, &QPushButton::clicked, this, &JobTypeDialog::deleteRows);
    connect(btnOK, &QPushButton::clicked, this, &JobTypeDialog::save);
    connect(btnCancel, &QPushButton::clicked, this, &JobTypeDialog::cancel);
    connect(N1, &QAction::triggered, this, &JobTypeDialog::renamePressedRow);
    connect(pm1, &QMenu::aboutToShow, this, [this] { N1->setEnabled(!lv1->selectedItems().isEmpty()); });
    connect(lv1, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pm1->popup(lv1->viewport()->mapToGlobal(pos)); });
    connect(edt1, &QLineEdit::textChanged, this, &JobTypeDialog::edt1Change);
    connect(lv1, &QTableWidget::cellDoubleClicked, this, &JobTypeDialog::renamePressedRow);
}

void JobTypeDialog::openDialog() {
    removed_.clear();
    pressed_ = QPersistentModelIndex();
    edt1->hide();
    lv1->setRowCount(0);
    runCommand(shell_.mainWidget(), [this] { loadList(); });
    // Disabling the main window disables its child windows too, this one included; it is enabled
    // again on its own so only the main window stays out of reach.
    if (QWidget* main = parentWidget()) main->setEnabled(false);
    setEnabled(true);
    show();
    raise();
    activateWindow();
    lv1->setFocus();
}

void JobTypeDialog::loadList() {
    for (const JobTypeRow& r : loadJobTypes(shell_.db())) appendRow(r.name, r.id);
}

void JobTypeDialog::appendRow(const QString& name, int id) {
    const int row = lv1->rowCount();
    lv1->insertRow(row);
    auto* number = new QTableWidgetItem(QString::number(row + 1));
    number->setIcon(QIcon(icons::pencil()));
    if (id != 0) number->setData(ClassIdRole, QString::number(id));
    lv1->setItem(row, 0, number);
    lv1->setItem(row, 1, new QTableWidgetItem(name));
}

QVector<JobTypeRow> JobTypeDialog::rows() const {
    QVector<JobTypeRow> out;
    for (int r = 0; r < lv1->rowCount(); ++r)
        out.push_back({lv1->item(r, 0)->data(ClassIdRole).toString().toInt(), lv1->item(r, 1)->text()});
    return out;
}

void JobTypeDialog::renumber() {
    for (int r = 0; r < lv1->rowCount(); ++r) lv1->item(r, 0)->setText(QString::number(r + 1));
}

void JobTypeDialog::selectRow(int row) {
    lv1->selectRow(row);
    // The focus frame goes on the name, the cell the user works on.
    lv1->setCurrentCell(row, 1, QItemSelectionModel::NoUpdate);
}

void JobTypeDialog::addRow() {
    if (freeJobTypeIds(rows()) <= 0) {
        Prompts::question(this, jobTypesFullMessage(), QMessageBox::Ok);
        return;
    }
    appendRow(QString(), 0);
    selectRow(lv1->rowCount() - 1);
    lv1->setFocus();
}

void JobTypeDialog::deleteRows() {
    const QList<QTableWidgetItem*> sel = lv1->selectedItems();
    if (sel.isEmpty()) return;
    const int row = sel.first()->row();
    const int id = lv1->item(row, 0)->data(ClassIdRole).toString().toInt();
    if (id != 0) removed_.push_back(id);
    edt1->hide();
    lv1->removeRow(row);
    if (lv1->rowCount() > 0) {
        selectRow(std::min(row, lv1->rowCount() - 1));
        lv1->setFocus();
    }
    renumber();
}

void JobTypeDialog::save() {
    edt1->hide();
    const QVector<JobTypeRow> list = rows();
    const JobTypeFault fault = checkJobTypes(list);
    if (fault.kind != JobTypeFault::None) {
        Prompts::question(this, fault.message(), QMessageBox::Ok);
        selectRow(fault.row);
        lv1->setFocus();
        return;
    }
    // Everything is written in one transaction, so a failure leaves the database and this list as
    // they were and the user can put it right and press OK again.
    if (!runCommand(this, [&] { saveJobTypes(shell_.db(), list, removed_); })) return;
    shell_.file().announceRosterChanged();
    accept();
}

void JobTypeDialog::cancel() {
    reject();
}

void JobTypeDialog::pressRow(int row) {
    pressed_ = row >= 0 ? QPersistentModelIndex(lv1->model()->index(row, 1)) : QPersistentModelIndex();
}

void JobTypeDialog::renamePressedRow() {
    if (!pressed_.isValid()) {
        edt1->hide();
        return;
    }
    const QModelIndex cell = lv1->model()->index(pressed_.row(), 1);
    lv1->scrollTo(cell);
    edt1->setGeometry(lv1->visualRect(cell));
    edt1->setText(cell.data().toString());
    edt1->show();
    edt1->raise();
    edt1->setFocus();
    edt1->selectAll();
}

void JobTypeDialog::edt1Change(const QString& text) {
    if (!edt1->isVisible() || !pressed_.isValid()) return;
    lv1->item(pressed_.row(), 1)->setText(text);
}

void JobTypeDialog::renameKey(int key) {
    const int row = pressed_.row();
    const int last = lv1->rowCount() - 1;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        edt1->hide();
        lv1->setFocus();
        if (row < last) {
            pressRow(row + 1);
            renamePressedRow();
        }
    } else if (key == Qt::Key_Up && row > 0) {
        pressRow(row - 1);
        renamePressedRow();
    } else if (key == Qt::Key_Down && row < last) {
        pressRow(row + 1);
        renamePressedRow();
    }
}

bool JobTypeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lv1->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const QModelIndex at = lv1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        pressRow(at.isValid() ? at.row() : -1);
    } else if (watched == edt1) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                reject();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
                renameKey(key);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            edt1->hide();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void JobTypeDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    edt1->hide();
    // The parent is the main window; asked directly, as this also runs while that window is destroyed.
    if (QWidget* main = parentWidget()) main->setEnabled(true);
}

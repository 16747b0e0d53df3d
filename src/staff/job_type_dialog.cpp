/*
 * Edits the job types in a two-column table and writes nothing until OK. openDialog fills the
 * table from the database and keeps the loaded list in shown_; after that, adding, renaming and
 * deleting change only the table, and deleted stored ids gather in removed_. save reads the table
 * back with rows(), checks it, and passes it on with removed_ and shown_ in one call. Renaming
 * works through one line edit laid over the name cell of the row in pressed_, so pressed_ has to
 * be set before the box is opened; each change of its text goes straight into the cell.
 */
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

#include "staff/staff_list.h"
#include "store/payroll_file.h"
#include "ui/colors.h"
#include "ui/command.h"
#include "ui/icons.h"
#include "ui/prompts.h"
#include "ui/shell.h"
#include "ui/button_row.h"
#include "ui/widgets.h"

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* b = namedButton(parent, name, caption);
    // The dialog has no default button: Enter belongs to the rename box, where it ends a name, so
    // Add, type, Enter, Add, type, Enter adds two job types and only OK writes them.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

JobTypeDialog::JobTypeDialog(Shell& shell, QWidget* parent)
    : OverMainDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      shell_(shell) {
    setObjectName(QStringLiteral("FmSetClass"));
    setWindowTitle(QStringLiteral("工种"));
    setModal(false);
    resize(330, 380);

    jobTypeTable_ = new QTableWidget(0, 2, this);
    jobTypeTable_->setObjectName(QStringLiteral("lv1"));
    jobTypeTable_->setAccessibleName(QStringLiteral("工种"));
    jobTypeTable_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("工种名称")});
    jobTypeTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    jobTypeTable_->horizontalHeader()->resizeSection(0, 40);
    jobTypeTable_->horizontalHeader()->setStretchLastSection(true);
    jobTypeTable_->horizontalHeader()->setSectionsClickable(false);
    jobTypeTable_->horizontalHeader()->setHighlightSections(false);
    jobTypeTable_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    jobTypeTable_->verticalHeader()->hide();
    jobTypeTable_->verticalHeader()->setDefaultSectionSize(22);
    jobTypeTable_->setShowGrid(true);
    jobTypeTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    jobTypeTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    jobTypeTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    jobTypeTable_->setIconSize(QSize(16, 16));
    jobTypeTable_->setWordWrap(false);
    jobTypeTable_->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette pal = jobTypeTable_->palette();
    // Active and inactive groups get the same highlight, so the selected row looks the same while
    // the focus is in another window; the text keeps its normal colour.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, colors::inactiveCaption());
        pal.setColor(g, QPalette::HighlightedText, pal.color(g, QPalette::Text));
    }
    jobTypeTable_->setPalette(pal);
    jobTypeTable_->viewport()->installEventFilter(this);

    // A child of the list's viewport, so it scrolls with the cell it covers.
    renameBox_ = new QLineEdit(jobTypeTable_->viewport());
    renameBox_->setObjectName(QStringLiteral("edt1"));
    renameBox_->setAccessibleName(QStringLiteral("工种名称"));
    renameBox_->setFrame(false);
    renameBox_->hide();
    renameBox_->installEventFilter(this);

    listMenu_ = new QMenu(jobTypeTable_);
    listMenu_->setObjectName(QStringLiteral("pm1"));
    renameAction_ = listMenu_->addAction(QStringLiteral("重命名(&R)"));
    renameAction_->setObjectName(QStringLiteral("N1"));

    addButton_ = button(this, "btnAdd", QStringLiteral("增加工种(&A)"));
    deleteButton_ = button(this, "btnDel", QStringLiteral("删除工种(&D)"));
    okButton_ = button(this, "btnOK", QStringLiteral("确定(&O)"));
    cancelButton_ = button(this, "btnCancel", QStringLiteral("取消(&C)"));

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(8);
    col->addWidget(jobTypeTable_, 1);
    QHBoxLayout* row = listEditButtonRow(addButton_, deleteButton_, okButton_, cancelButton_);
    row->setSpacing(6);
    col->addLayout(row);

    connect(addButton_, &QPushButton::clicked, this, &JobTypeDialog::addRow);
    connect(deleteButton_, &QPushButton::clicked, this, &JobTypeDialog::deleteRows);
    connect(okButton_, &QPushButton::clicked, this, &JobTypeDialog::save);
    connect(cancelButton_, &QPushButton::clicked, this, &JobTypeDialog::cancel);
    connect(renameAction_, &QAction::triggered, this, &JobTypeDialog::renamePressedRow);
    connect(listMenu_, &QMenu::aboutToShow, this,
            [this] { renameAction_->setEnabled(!jobTypeTable_->selectedItems().isEmpty()); });
    // The position comes in viewport coordinates, so it is mapped from the viewport; mapping from
    // the table would be off by the header's height.
    connect(jobTypeTable_, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { listMenu_->popup(jobTypeTable_->viewport()->mapToGlobal(pos)); });
    connect(renameBox_, &QLineEdit::textChanged, this, &JobTypeDialog::renameBoxEdited);
    // The slot ignores the cell it is given: the viewport's filter has already set pressed_ from
    // the same double click.
    connect(jobTypeTable_, &QTableWidget::cellDoubleClicked, this, &JobTypeDialog::renamePressedRow);
}

// The dialog can be shown again, so whatever the last showing left behind goes first. The table
// must be empty before loadList, which only appends.
void JobTypeDialog::openDialog() {
    removed_.clear();
    pressed_ = QPersistentModelIndex();
    renameBox_->hide();
    jobTypeTable_->setRowCount(0);
    runCommand(shell_.mainWidget(), [this] { loadList(); });
    showOverMain();
    jobTypeTable_->setFocus();
}

void JobTypeDialog::loadList() {
    shown_ = loadJobTypes(shell_.db());
    for (const JobTypeRow& r : std::as_const(shown_)) appendRow(r.name, r.id);
}

// An id of 0 leaves ClassIdRole unset; rows() then reads an empty text, which toInt turns back
// into 0, the mark of a new row.
void JobTypeDialog::appendRow(const QString& name, int id) {
    const int row = jobTypeTable_->rowCount();
    jobTypeTable_->insertRow(row);
    auto* number = new QTableWidgetItem(QString::number(row + 1));
    number->setIcon(QIcon(icons::pencil()));
    if (id != 0) number->setData(ClassIdRole, QString::number(id));
    jobTypeTable_->setItem(row, 0, number);
    jobTypeTable_->setItem(row, 1, new QTableWidgetItem(name));
}

QVector<JobTypeRow> JobTypeDialog::rows() const {
    QVector<JobTypeRow> out;
    for (int r = 0; r < jobTypeTable_->rowCount(); ++r)
        out.push_back({jobTypeTable_->item(r, 0)->data(ClassIdRole).toString().toInt(),
                       jobTypeTable_->item(r, 1)->text()});
    return out;
}

void JobTypeDialog::renumber() {
    for (int r = 0; r < jobTypeTable_->rowCount(); ++r)
        jobTypeTable_->item(r, 0)->setText(QString::number(r + 1));
}

// NoUpdate moves only the current cell, so the row selection made just before stays as it is.
void JobTypeDialog::selectRow(int row) {
    jobTypeTable_->selectRow(row);
    // The focus frame goes on the name, the cell the user works on.
    jobTypeTable_->setCurrentCell(row, 1, QItemSelectionModel::NoUpdate);
}

void JobTypeDialog::addRow() {
    // Rows added but not yet saved count as used too: 997 stored ids within range and 3 new rows
    // give 1000 - 1000 = 0, and the next row is refused here rather than at OK.
    if (freeJobTypeIds(rows()) <= 0) {
        Prompts::question(this, jobTypesFullMessage(), QMessageBox::Ok);
        return;
    }
    appendRow(QString(), 0);
    selectRow(jobTypeTable_->rowCount() - 1);
    jobTypeTable_->setFocus();
    // A new row is there to be named: its name opens for typing at once.
    pressRow(jobTypeTable_->rowCount() - 1);
    renamePressedRow();
}

void JobTypeDialog::deleteRows() {
    const QList<QTableWidgetItem*> sel = jobTypeTable_->selectedItems();
    if (sel.isEmpty()) return;
    const int row = sel.first()->row();
    const int id = jobTypeTable_->item(row, 0)->data(ClassIdRole).toString().toInt();
    if (id != 0) removed_.push_back(id);
    renameBox_->hide();
    jobTypeTable_->removeRow(row);
    if (jobTypeTable_->rowCount() > 0) {
        // The row that moves up takes the selection, or else the new last one: deleting index 4 of
        // five rows gives min(4, 3) = 3.
        selectRow(std::min(row, jobTypeTable_->rowCount() - 1));
        jobTypeTable_->setFocus();
    }
    renumber();
}

void JobTypeDialog::save() {
    // Nothing typed is lost by hiding the box, because renameBoxEdited has already put each change
    // into the cell that rows() reads.
    renameBox_->hide();
    const QVector<JobTypeRow> list = rows();
    const JobTypeFault fault = checkJobTypes(list);
    if (fault.kind != JobTypeFault::None) {
        Prompts::question(this, fault.message(), QMessageBox::Ok);
        selectRow(fault.row);
        jobTypeTable_->setFocus();
        return;
    }
    // Everything is written in one transaction, so a failure leaves the database and this list as
    // they were and the user can put it right and press OK again.
    if (!runCommand(this, [&] { saveJobTypes(shell_.db(), list, removed_, shown_); })) return;
    accept();
}

void JobTypeDialog::cancel() {
    reject();
}

// A persistent index follows its row when rows above it are removed and turns invalid when its own
// row goes, so a rename does not land on another job type.
void JobTypeDialog::pressRow(int row) {
    pressed_ =
        row >= 0 ? QPersistentModelIndex(jobTypeTable_->model()->index(row, 1)) : QPersistentModelIndex();
}

void JobTypeDialog::renamePressedRow() {
    if (!pressed_.isValid()) {
        renameBox_->hide();
        return;
    }
    const QModelIndex cell = jobTypeTable_->model()->index(pressed_.row(), 1);
    // Scrolling comes first: visualRect gives the cell's place as currently scrolled, and the box
    // is laid exactly there.
    jobTypeTable_->scrollTo(cell);
    renameBox_->setGeometry(jobTypeTable_->visualRect(cell));
    // After Up or Down the box is still visible, so this reaches renameBoxEdited; pressed_ is
    // already the new row, and the cell gets its own text back.
    renameBox_->setText(cell.data().toString());
    renameBox_->show();
    renameBox_->raise();
    renameBox_->setFocus();
    renameBox_->selectAll();
}

void JobTypeDialog::renameBoxEdited(const QString& text) {
    if (!renameBox_->isVisible() || !pressed_.isValid()) return;
    jobTypeTable_->item(pressed_.row(), 1)->setText(text);
}

// With three rows, Enter on index 1 opens index 2, and Enter there closes the box and leaves the
// focus on the table. Up on the first row and Down on the last do nothing and leave the box open.
void JobTypeDialog::renameKey(int key) {
    const int row = pressed_.row();
    const int last = jobTypeTable_->rowCount() - 1;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        renameBox_->hide();
        jobTypeTable_->setFocus();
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

// A press only records its row and goes on to the table, which still selects as usual; a press
// below the rows gives -1 and clears pressed_. Keys handled for the box return true, so neither
// the line edit nor the dialog acts on them again.
bool JobTypeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == jobTypeTable_->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const QModelIndex at = jobTypeTable_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        pressRow(at.isValid() ? at.row() : -1);
    } else if (watched == renameBox_) {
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
            renameBox_->hide();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A box hidden only through its parent would come back with it, so it is hidden in its own right
// too.
void JobTypeDialog::hideEvent(QHideEvent* event) {
    OverMainDialog::hideEvent(event);
    renameBox_->hide();
}

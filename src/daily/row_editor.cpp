#include "daily/row_editor.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include "daily/day_list.h"
#include "daily/day_sheet.h"
#include "core/entry_keys.h"
#include "ui/prompts.h"

namespace {

QLineEdit* numberBox(QWidget* parent, const char* name, const QString& accessibleName) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only the key filter may put characters into a number box: no input method, no drops.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setAcceptDrops(false);
    box->setDragEnabled(false);
    box->hide();
    return box;
}

// A key that types a character: Backspace, Enter and Esc included, the arrows and Delete not.
bool typesCharacter(const QKeyEvent* e) {
    return !e->text().isEmpty() && e->key() != Qt::Key_Delete && e->key() != Qt::Key_Tab &&
           e->key() != Qt::Key_Backtab;
}

}  // namespace

RowEditor::RowEditor(DayList* list, DaySheet& sheet, QObject* parent)
    : QObject(parent), list_(list), sheet_(sheet) {
    QWidget* host = list->viewport();
    methodBox_ = new QComboBox(host);
    methodBox_->setObjectName(QStringLiteral("cbbUnt"));
    methodBox_->setAccessibleName(QStringLiteral("计费方式"));
    methodBox_->setEditable(true);
    // A method joins the list when its row is committed, not when Enter is pressed.
    methodBox_->setInsertPolicy(QComboBox::NoInsert);
    methodBox_->setMaxVisibleItems(12);
    methodBox_->hide();
    priceBox_ = numberBox(host, "edtSa", QStringLiteral("单价"));
    quantityBox_ = numberBox(host, "edtNum", QStringLiteral("工作量"));
    wageBox_ = numberBox(host, "edtSaDay", QStringLiteral("今日工资"));
    for (QWidget* box : {static_cast<QWidget*>(methodBox_), static_cast<QWidget*>(priceBox_),
                         static_cast<QWidget*>(quantityBox_), static_cast<QWidget*>(wageBox_)})
        box->installEventFilter(this);
    // The method box's text part takes its clicks; its keys come through the box itself.
    methodBox_->lineEdit()->installEventFilter(this);

    connect(methodBox_, &QComboBox::editTextChanged, this, [this] {
        if (!filling_) methodChanged();
    });
    auto follow = [this] {
        if (isOpen()) place();
    };
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(list->horizontalHeader(), &QHeaderView::sectionResized, this, follow);
}

void RowEditor::setPopupMenu(QMenu* menu) {
    QList<QWidget*> targets = {methodBox_, methodBox_->lineEdit(), priceBox_, quantityBox_, wageBox_};
    for (QWidget* w : targets) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, menu,
                [menu, w](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); });
    }
}

int RowEditor::shownRow() const {
    if (!isOpen() || !shownOver_.isValid() || shownOver_.model() != list_->model()) return -1;
    return shownOver_.row();
}

int RowEditor::editRow() const {
    const QPersistentModelIndex& e = pressed_;
    if (!e.isValid() || e.model() != list_->model()) return -1;
    return e.row();
}

bool RowEditor::isOpen() const {
    return !methodBox_->isHidden();
}

QWidget* RowEditor::focusedWidget() const {
    // The window's focus child, so that this also holds while the window is not the active one.
    return list_->window()->focusWidget();
}

bool RowEditor::focusInEditor() const {
    QWidget* f = focusedWidget();
    return f && (f == methodBox_ || f == methodBox_->lineEdit() || f == priceBox_ || f == quantityBox_ ||
                 f == wageBox_);
}

void RowEditor::pressAt(Qt::MouseButton button, const QPoint& pos) {
    // By the row alone: a press right of the last column still belongs to its row.
    const int row = list_->rowAt(pos.y());
    pressed_ = button == Qt::LeftButton && row >= 0
                   ? QPersistentModelIndex(list_->model()->index(row, DayList::ColNo))
                   : QPersistentModelIndex();
    if (!pressed_.isValid()) return;
    // In viewport coordinates, so a scrolled list tests the cell under the pointer; -1 right of the
    // last column.
    pressedColumn_ = list_->columnAt(pos.x());
}

QWidget* RowEditor::boxOf(int column) const {
    switch (column) {
        case DaySheet::ColUnt:
            return methodBox_;
        case DaySheet::ColSalaryUnt:
            return priceBox_;
        case DaySheet::ColWorkNum:
            return quantityBox_;
        case DaySheet::ColSalaryDay:
            return wageBox_;
        default:
            return nullptr;
    }
}

void RowEditor::clickPressedRow() {
    QWidget* box = boxOf(pressedColumn_);
    if (editRow() >= 0 && box) {
        showBoxes();
        if (!box->isHidden()) clickBox(box);
    } else if (isOpen()) {
        // 序号, 姓名, 工种 or right of the last column: the row is left.
        boxExited();
    }
}

void RowEditor::openAt(int row, int column, const QString& typed) {
    QWidget* box = boxOf(column);
    if (row < 0 || row >= list_->rowCount() || !box) return;
    list_->selectionModel()->select(list_->model()->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pressed_ = QPersistentModelIndex(list_->model()->index(row, DayList::ColNo));
    showBoxes();
    // A fixed monthly wage has no price and no workload: its wage takes the keys.
    if (box->isHidden()) box = wageBox_;
    toBox(box);
    if (typed.isEmpty()) return;
    // The first digit goes through the box's own key rule, as if typed there.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    keyPress(box, &key);
}

void RowEditor::place() {
    if (!shownOver_.isValid() || shownOver_.model() != list_->model()) return;
    const int row = shownOver_.row();
    const int top = list_->visualRect(list_->model()->index(row, DayList::ColUnt)).top();
    const auto w = list_->columnWidths();
    const int x = list_->horizontalHeader()->sectionViewportPosition(DayList::ColUnt);
    methodBox_->setGeometry(x, top, w[2], kBoxHeight);
    priceBox_->setGeometry(x + w[2], top, w[3] + 1, kBoxHeight);
    quantityBox_->setGeometry(x + w[2] + w[3], top, w[4] + 1, kBoxHeight);
    wageBox_->setGeometry(x + w[2] + w[3] + w[4], top, w[5] + 1, kBoxHeight);
}

void RowEditor::showBoxes() {
    const int row = editRow();
    if (row < 0) return;
    shownOver_ = pressed_;
    // Bring the row into view without moving the columns the user scrolled to.
    const int sideways = list_->horizontalScrollBar()->value();
    list_->scrollTo(list_->model()->index(row, DayList::ColNo));
    list_->horizontalScrollBar()->setValue(sideways);
    place();
    const WageTexts cells = list_->cells(row);
    {
        QScopedValueRollback filling(filling_, true);
        methodBox_->clear();
        methodBox_->addItems(sheet_.methods());
        methodBox_->setEditText(cells.unt);
        priceBox_->setText(cells.salaryUnt);
        quantityBox_->setText(cells.workNum);
        wageBox_->setText(cells.salaryDay);
    }
    methodBox_->show();
    applyMonthlyRule();
}

void RowEditor::methodChanged() {
    applyMonthlyRule();
}

void RowEditor::applyMonthlyRule() {
    wageBox_->show();
    if (methodBox_->currentText() != kFixedMonthly) {
        priceBox_->show();
        quantityBox_->show();
        return;
    }
    // A row move can bring the focused box onto a fixed monthly wage: the day's wage box takes over.
    QWidget* f = focusedWidget();
    if (f == priceBox_ || f == quantityBox_) {
        QScopedValueRollback internal(internal_, true);
        wageBox_->setFocus(Qt::OtherFocusReason);
    }
    priceBox_->clear();
    quantityBox_->clear();
    priceBox_->hide();
    quantityBox_->hide();
}

void RowEditor::boxExited() {
    commitRow();
    if (focusInEditor()) return;
    hideBoxes();
}

void RowEditor::commitRow() {
    // Boxes that are not shown hold the texts of a row left earlier: nothing to commit.
    const int row = shownRow();
    if (row < 0) return;
    const WageTexts typed{methodBox_->currentText(), priceBox_->text(), quantityBox_->text(),
                          wageBox_->text()};
    try {
        // A wage computed by the commit shows in its box at once, or the next commit of the same row
        // would take the stale box for a wage typed by hand.
        if (sheet_.commit(list_->sheetIndex(row), typed)) {
            QScopedValueRollback filling(filling_, true);
            const QString wage = list_->cells(row).salaryDay;
            if (wageBox_->text() != wage) wageBox_->setText(wage);
        }
    } catch (const AmountError& e) {
        // The row keeps what it held; the box says which text was refused.
        Prompts::error(list_->window(), e.message());
    }
    emit committed();
}

void RowEditor::closeEditor() {
    if (!isOpen()) return;
    if (focusInEditor()) list_->setFocus(Qt::OtherFocusReason);  // its exit step commits and closes
    if (isOpen()) {
        commitRow();
        hideBoxes();
    }
}

void RowEditor::hideBoxes() {
    QScopedValueRollback internal(internal_, true);
    for (QWidget* box : {static_cast<QWidget*>(methodBox_), static_cast<QWidget*>(priceBox_),
                         static_cast<QWidget*>(quantityBox_), static_cast<QWidget*>(wageBox_)})
        box->hide();
}

void RowEditor::selectEditRowAlone() {
    const int row = editRow();
    if (row < 0) return;
    list_->selectionModel()->select(list_->model()->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void RowEditor::toBox(QWidget* box) {
    if (box->isHidden()) return;
    box->setFocus(Qt::OtherFocusReason);
    selectText(box);
}

void RowEditor::clickBox(QWidget* box) {
    // A click on a box is a click on its cell: what is typed next replaces the value, never joins it.
    box->setFocus(Qt::MouseFocusReason);
    selectText(box);
}

void RowEditor::selectText(QWidget* box) {
    // As an edit box does when it gets the focus: what is typed replaces the cell's value.
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->selectAll();
    else if (box == methodBox_ && methodBox_->lineEdit())
        methodBox_->lineEdit()->selectAll();
}

int RowEditor::columnOf(QWidget* box) const {
    return box == methodBox_ || box == methodBox_->lineEdit() ? DayList::ColUnt
           : box == priceBox_                                 ? DayList::ColSalaryUnt
           : box == quantityBox_                              ? DayList::ColWorkNum
           : box == wageBox_                                  ? DayList::ColSalaryDay
                                                              : -1;
}

bool RowEditor::takesColumn(int row, int column) const {
    if (column != DayList::ColSalaryUnt && column != DayList::ColWorkNum) return true;
    return sheet_.takesWorkload(list_->sheetIndex(row));
}

int RowEditor::rowTaking(int from, int delta, int column) const {
    for (int row = from + delta; row >= 0 && row < list_->rowCount(); row += delta)
        if (takesColumn(row, column)) return row;
    return -1;
}

bool RowEditor::moveRow(int delta, QWidget* box) {
    const int row = editRow();
    if (row < 0) return false;
    // The caret keeps its column: a row that does not take it (the price and workload of a fixed
    // monthly wage) is stepped over, so no digit lands in another column.
    commitRow();
    const int target = rowTaking(row, delta, columnOf(box));
    if (target < 0) return false;
    list_->selectionModel()->select(list_->model()->index(target, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pressed_ = QPersistentModelIndex(list_->model()->index(target, DayList::ColNo));
    showBoxes();
    toBox(box);
    return true;
}

bool RowEditor::keyPress(QWidget* box, QKeyEvent* e) {
    const int key = e->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control) return false;
    // Fill keeps the rows the user selected; paste starts at the row under edit. Both commit the row
    // first, so the value in its box counts.
    if (e->modifiers() == Qt::ControlModifier && (key == Qt::Key_D || key == Qt::Key_V)) {
        const int column = columnOf(box);
        commitRow();
        e->accept();
        if (key == Qt::Key_D)
            emit fillRequested(column);
        else
            emit pasteRequested(column);
        return true;
    }
    selectEditRowAlone();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return false;

    QWidget* order[] = {methodBox_, priceBox_, quantityBox_, wageBox_};
    const int at = int(std::find(std::begin(order), std::end(order), box) - std::begin(order));
    bool consumed = false;
    switch (key) {
        case Qt::Key_Left:
            if (at > 0) {
                toBox(order[at - 1]);
                consumed = true;
            }
            break;
        case Qt::Key_Right:
            if (at < 3) {
                toBox(order[at + 1]);
                consumed = true;
            }
            break;
        case Qt::Key_Up:
            consumed = moveRow(-1, box);
            break;
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            consumed = moveRow(+1, box);
            break;
        case Qt::Key_Escape:
            // Esc keeps what was typed: leaving the box commits it.
            consumed = true;
            list_->setFocus(Qt::OtherFocusReason);
            if (isOpen() && !focusInEditor()) boxExited();
            break;
        default:
            break;
    }

    if (!consumed && typesCharacter(e) && box != methodBox_) {
        auto* edit = static_cast<QLineEdit*>(box);
        const int position = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int length = edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
        for (QChar c : e->text()) {
            if (!entry::numericKeyAccepted(edit->text(), position, length, c)) consumed = true;
        }
    }
    if (!consumed) {
        // The box's own handling, and nothing beyond it: an arrow the box ignores must not reach the
        // list underneath and move its selection.
        static_cast<QObject*>(box)->event(e);
    }
    e->accept();
    return true;
}

bool RowEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == methodBox_->lineEdit()) {
        const bool press =
            event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        if (press && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            clickBox(methodBox_);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    auto* box = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(box, static_cast<QKeyEvent*>(event));
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A popup (the method list, the context menu) or another window taking over is no exit.
            if (!internal_ && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                boxExited();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            if (box == methodBox_) break;
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            // A middle click would paste past the key filter.
            if (button == Qt::MiddleButton) return true;
            if (button == Qt::LeftButton && event->type() != QEvent::MouseButtonRelease) {
                clickBox(box);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

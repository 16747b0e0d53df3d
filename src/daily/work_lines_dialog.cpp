/*
 * Types a worker's lines through one line edit that is moved from cell to cell over a table that
 * is itself read-only. lines_ and pending_ hold the lines being edited. editCell puts the box over
 * a cell, takeBox reads the box back into the line beneath it, fill redraws the table from the
 * lines, and keepLines hands them to the sheet. fill does not move or refill the box, so an
 * editCell has to follow it. Keys arrive through the event filter on the box, and showWorker must
 * run first, because entry() is -1 until then.
 */
#include "daily/work_lines_dialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/entry_keys.h"
#include "core/texts.h"
#include "staff/price_list.h"

// The sheet and the price list are held by reference, so both must outlive the dialog.
WorkLinesDialog::WorkLinesDialog(DaySheet& sheet, const PriceList& prices,
                                 std::function<Amount(int pid)> priceToday, QWidget* parent)
    : QDialog(parent), sheet_(sheet), prices_(prices), priceToday_(std::move(priceToday)) {
    setObjectName(QStringLiteral("frmLines"));
    setWindowTitle(QStringLiteral("工序明细"));
    auto* layout = new QVBoxLayout(this);
    workerLabel_ = new QLabel(this);
    workerLabel_->setObjectName(QStringLiteral("lblLinesWorker"));
    QFont bold = workerLabel_->font();
    bold.setBold(true);
    workerLabel_->setFont(bold);
    table_ = new QTableWidget(0, 4, this);
    table_->setObjectName(QStringLiteral("lvLines"));
    table_->setAccessibleName(QStringLiteral("工序明细"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("工序"), QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // A click on a cell must not take the focus from the box, since the keys are handled only
    // while the box receives them.
    table_->setFocusPolicy(Qt::NoFocus);
    table_->verticalHeader()->setDefaultSectionSize(22);
    table_->horizontalHeader()->setSectionResizeMode(ColItem, QHeaderView::Stretch);
    for (int c : {ColQuantity, ColPrice, ColAmount}) table_->setColumnWidth(c, 80);
    // As a child of the viewport the box shares the coordinates of visualItemRect, so editCell can
    // use that rectangle as it is.
    box_ = new QLineEdit(table_->viewport());
    box_->setObjectName(QStringLiteral("edtLine"));
    box_->setAccessibleName(QStringLiteral("工序明细输入"));
    box_->installEventFilter(this);
    hintLabel_ = new QLabel(this);
    hintLabel_->setObjectName(QStringLiteral("lblLinesHint"));
    totalLabel_ = new QLabel(this);
    totalLabel_->setObjectName(QStringLiteral("lblLinesTotal"));
    totalLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* keys = new QLabel(
        QStringLiteral("工序格输入编号或名称开头，Enter 到数量；数量格 Enter 保留这一行并开始下一行；"
                       "空行上 Enter 到下一位员工。Tab 到单价，Ctrl+Delete 删除一行，PgUp/PgDn 换员工，"
                       "Esc 或 F4 回到当天列表。"),
        this);
    keys->setWordWrap(true);
    keys->setStyleSheet(QStringLiteral("color: #555;"));
    layout->addWidget(workerLabel_);
    layout->addWidget(table_, 1);
    layout->addWidget(hintLabel_);
    layout->addWidget(totalLabel_);
    layout->addWidget(keys);
    resize(520, 360);
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != ColAmount) editCell(row, column);
    });
    // What the typed text picks, shown while it is typed.
    connect(box_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited is not emitted by setText, so editCell can fill the box without disturbing
        // the hint.
        if (column_ != ColItem) return;
        if (text.trimmed().isEmpty()) return showHint({});
        const PriceItem* item = prices_.pick(text);
        if (!item) return showHint(QStringLiteral("没有编号或名称以“%1”开头的在用工序").arg(text.trimmed()), true);
        // The same price function fills the line in takeBox, so the hint shows the price that a
        // newly picked item brings with it.
        const Amount price = priceToday_(item->pid);
        showHint(QStringLiteral("→ %1 %2  单价 %3").arg(item->code, item->name, amountText(price)));
    });
}

void WorkLinesDialog::showWorker(const QVector<int>& order, int at) {
    // entry() is computed from order_ and at_, so both are set before the lines are fetched.
    // moveWorker passes order_ itself, for which this assignment changes nothing.
    order_ = order;
    at_ = at;
    lines_ = sheet_.lines(entry());
    pending_ = {};
    const int k = entry();
    workerLabel_->setText(QStringLiteral("%1  %2").arg(sheet_.workerName(k), sheet_.className(k)));
    showHint({});
    fill();
    // The row after the last line is the new one: with 3 lines (rows 0 to 2) typing starts on row
    // 3.
    editCell(int(lines_.size()), ColItem);
}

// Rebuilds all cells, one row more than there are lines, the last showing pending_. setItem
// deletes the item it replaces, so a cell pointer taken earlier is invalid afterwards.
void WorkLinesDialog::fill() {
    table_->setRowCount(int(lines_.size()) + 1);
    auto set = [this](int row, int column, const QString& text) {
        auto* cell = new QTableWidgetItem(text);
        if (column != ColItem) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, column, cell);
    };
    double quantity = 0, amount = 0;
    for (int row = 0; row <= lines_.size(); ++row) {
        const WorkLine& l = row < lines_.size() ? lines_[row] : pending_;
        set(row, ColItem, l.pid ? prices_.caption(l.pid) : QString());
        set(row, ColQuantity, amountText(l.quantity));
        set(row, ColPrice, l.pid ? texts::generalNumber(l.price.value_or(0)) : QString());
        set(row, ColAmount, amountText(l.amount));
        // The new line is left out of the totals until it is kept: lines of 100 and 50 with 30
        // still being typed give 150.
        if (row < lines_.size()) {
            quantity += l.quantity.value_or(0);
            amount += l.amount.value_or(0);
        }
    }
    totalLabel_->setText(QStringLiteral("合计：数量 %1，金额 %2")
                             .arg(texts::generalNumber(quantity), texts::money(amount)));
}

// Out-of-range targets are clamped, so callers may simply add or subtract one. With 3 lines, Down
// on row 3 asks for row 4 and stays on 3; Tab on 单价 stays on 单价. The cell must exist already,
// which fill sees to.
void WorkLinesDialog::editCell(int row, int column) {
    row = std::clamp(row, 0, int(lines_.size()));
    column = std::clamp(column, int(ColItem), int(ColPrice));
    row_ = row;
    column_ = column;
    const WorkLine& l = row < lines_.size() ? lines_[row] : pending_;
    QTableWidgetItem* cell = table_->item(row, column);
    // Scrolling comes first because visualItemRect gives the place of the cell at the current
    // scroll position.
    table_->scrollToItem(cell);
    box_->setGeometry(table_->visualItemRect(cell));
    box_->setAlignment(column == ColItem ? Qt::AlignLeft : Qt::AlignRight);
    // The cell shows the caption but the box gets the item's number. If find returns nothing the
    // box is empty, which takeBox accepts as no change for a line that has an item.
    const PriceItem* item = prices_.find(l.pid);
    box_->setText(column == ColItem      ? (item ? item->code : QString())
                  : column == ColQuantity ? amountText(l.quantity)
                                          : (l.price ? texts::generalNumber(*l.price) : QString()));
    box_->selectAll();
    box_->show();
    box_->setFocus(Qt::OtherFocusReason);
}

// Changes only the line in memory; the sheet sees it with the next keepLines. When the result is
// false the line is as it was.
bool WorkLinesDialog::takeBox() {
    WorkLine& l = row_ < lines_.size() ? lines_[row_] : pending_;
    const QString text = box_->text().trimmed();
    if (column_ == ColItem) {
        // Emptying the box does not take the item off a line. On a line without one the answer is
        // false, with no hint.
        if (text.isEmpty()) return l.pid != 0;
        const PriceItem* item = prices_.pick(text);
        if (!item) {
            showHint(QStringLiteral("没有编号或名称以“%1”开头的在用工序").arg(text), true);
            return false;
        }
        // The price is fetched only when the item changes, so a price typed by hand survives
        // another pass through 工序: 0.6 typed over a list price of 0.5 stays 0.6 if the same item
        // is picked again.
        if (item->pid != l.pid) {
            l.pid = item->pid;
            l.price = priceToday_(item->pid);
            if (!l.price) l.price = 0.0;
        }
    } else {
        // parseAmount throws before the assignment happens, so a text it rejects leaves the old
        // number in place.
        try {
            (column_ == ColQuantity ? l.quantity : l.price) = parseAmount(text);
        } catch (const AmountError& e) {
            showHint(e.message(), true);
            return false;
        }
    }
    // Recomputed whichever column was taken, since each of them can change the amount; a missing
    // price counts as 0.
    l.amount = lineAmount(l.quantity, l.price.value_or(0));
    showHint({});
    return true;
}

// Enter works towards a complete line: it moves to whatever is still missing, 数量 or 工序, and keeps
// the line only when both are there. In 单价 it finishes the line just as in 数量.
void WorkLinesDialog::enterPressed() {
    const bool newLine = row_ == lines_.size();
    if (column_ == ColItem && newLine && pending_.pid == 0 && box_->text().trimmed().isEmpty()) {
        // Nothing more for this worker: on to the next, or back to the list after the last.
        if (at_ + 1 < order_.size())
            moveWorker(+1);
        else
            accept();
        return;
    }
    if (!takeBox()) return;
    WorkLine& l = newLine ? pending_ : lines_[row_];
    // From 工序 the next stop is 数量 even if that is already filled. From a number cell, a blank or
    // zero quantity holds the line back.
    if (column_ == ColItem || !l.quantity || *l.quantity == 0) {
        fill();
        // Set after takeBox, which clears the hint when it succeeds.
        if (column_ != ColItem && (!l.quantity || *l.quantity == 0)) showHint(QStringLiteral("请输入数量"), true);
        editCell(row_, ColQuantity);
        return;
    }
    // A click can open 数量 on the new line before an item is picked, so a quantity may stand there
    // without one.
    if (l.pid == 0) {
        fill();
        editCell(row_, ColItem);
        return;
    }
    // The new line joins lines_ before keepLines, which passes on lines_ alone, and pending_ is
    // emptied before fill so that the next new row starts blank.
    if (newLine) {
        lines_.push_back(pending_);
        pending_ = {};
    }
    keepLines();
    fill();
    editCell(int(lines_.size()), ColItem);
}

// Passes the whole list rather than the changed line, so additions, edits and deletions take the
// same way.
void WorkLinesDialog::keepLines() {
    sheet_.setLines(entry(), lines_);
}

// Past either end of the list nothing happens. The signal follows showWorker, so a receiver that
// calls entry() gets the new worker.
void WorkLinesDialog::moveWorker(int delta) {
    const int at = at_ + delta;
    if (at < 0 || at >= order_.size()) return;
    showWorker(order_, at);
    emit workerShown(entry());
}

// An ordinary hint resets the style, otherwise the red of an earlier fault would stay.
void WorkLinesDialog::showHint(const QString& text, bool fault) {
    hintLabel_->setText(text);
    hintLabel_->setStyleSheet(fault ? QStringLiteral("color: #b00000;") : QString());
}

// Returning true keeps a key from the line edit and the dialog, whose own handling would move the
// focus on Tab or reject on Esc.
bool WorkLinesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_ || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* e = static_cast<QKeyEvent*>(event);
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            enterPressed();
            return true;
        case Qt::Key_Escape:
        case Qt::Key_F4:
            accept();
            return true;
        case Qt::Key_Tab:
            // A text that cannot be taken keeps the box where it is, with the text still in it.
            if (takeBox()) {
                fill();
                editCell(row_, column_ + 1);
            }
            return true;
        case Qt::Key_Backtab:
            if (takeBox()) {
                fill();
                editCell(row_, column_ - 1);
            }
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            fill();
            editCell(row_ + (e->key() == Qt::Key_Up ? -1 : 1), column_);
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            moveWorker(e->key() == Qt::Key_PageUp ? -1 : 1);
            return true;
        case Qt::Key_Delete:
            if (ctrl && row_ < lines_.size()) {
                lines_.removeAt(row_);
                keepLines();
                fill();
                // row_ now points at the line that followed the deleted one, or at the new line if
                // the last was deleted.
                editCell(row_, ColItem);
                return true;
            }
            break;
        default:
            break;
    }
    // The number cells take the keys of every number box of the day list.
    if (column_ != ColItem && !ctrl && !e->text().isEmpty() && e->text().at(0).isPrint()) {
        // The key is judged at the place where it would land. A selection is replaced by typing,
        // so with all of 12.5 selected the position is 0 and the length 4. Backspace is not
        // printable and Ctrl combinations are excluded, so neither is checked here.
        const int position = box_->hasSelectedText() ? box_->selectionStart() : box_->cursorPosition();
        const int length = box_->hasSelectedText() ? int(box_->selectedText().size()) : 0;
        for (QChar c : e->text())
            if (!entry::numericKeyAccepted(box_->text(), position, length, c)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

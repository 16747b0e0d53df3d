/*
 * Shows a chosen part of the day sheet as a table, paints its rows, and turns mouse and keyboard
 * input into signals; it writes nothing into the sheet itself. The sheet passes through the
 * DayRows proxy, which filters, sorts and renumbers it, and DayRowDelegate draws the result. Two
 * numberings meet here: rows as shown and entries of the sheet, which sheetIndex() and rowOf()
 * translate. After a sort or a filter the two differ, so a shown row must not be used as an entry.
 */
#include "daily/day_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/colors.h"
#include "ui/icons.h"

namespace dayicons {

namespace {

// Pads the picture with transparent space, so all row icons share one size: a 16 x 16 picture in a
// 16 x 20 frame sits 2 pixels down.
QPixmap centredIn(const QPixmap& picture, int w, int h) {
    QPixmap out(w, h);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap((w - picture.width()) / 2, (h - picture.height()) / 2, picture);
    return out;
}

}  // namespace

QIcon row(int number) {
    // Built on the first call, not at program start, because pixmaps need the running application
    // object.
    static const QIcon icons[] = {
        QIcon(centredIn(icons::person(icons::personGreen(), 16), 16, 20)),
        QIcon(icons::pencil(16, 20)),
        QIcon(icons::arrow(16, 20)),
    };
    // Numbers out of range are clamped: -1 gives the first picture and 5 the last.
    return icons[qBound(0, number, 2)];
}

}  // namespace dayicons

namespace {

// Rows are painted on their own background: every second row light grey, a selected row in the
// inactive-caption colour with normal text, never the style's highlight. The row icon follows the
// selection.
class DayRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!index.data(DaySheet::MissingRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // A workload still missing: a light amber cell crossed by fine diagonal lines, which tells apart
        // without colour too.
        QStyleOptionViewItem marked = option;
        // This branch draws the cell without the base paint(), so the option has to be filled here
        // with text, font and alignment.
        initStyleOption(&marked, index);
        painter->fillRect(option.rect, colors::missingCell());
        // Replaces the row background set by initStyleOption(). The diagonal pattern paints only
        // its lines, so the amber filled before it shows between them.
        marked.backgroundBrush = QBrush(colors::missingHatch(), Qt::BDiagPattern);
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &marked, painter, view);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool selected = option->state & QStyle::State_Selected;
        option->backgroundBrush = colors::rowBackground(index.row(), selected);
        // Cleared only after `selected` was read: with these flags left on, the style would draw
        // its own highlight and focus frame over the row colour.
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (index.column() == DayList::ColNo) {
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->icon = dayicons::row(selected ? 2 : 0);
            option->decorationSize = QSize(16, 20);
        }
    }
};

}  // namespace

void DayRows::setEntries(const QVector<int>& entries) {
    // The flags are indexed by sheet entry and sized to the sheet as it is now, so they must be
    // set again when the number of entries changes.
    shown_.fill(false, sourceModel() ? sourceModel()->rowCount() : 0);
    for (int k : entries)
        if (k >= 0 && k < shown_.size()) shown_[k] = true;
    // The base class cannot see that shown_ changed; without this the old rows would stay listed.
    invalidateFilter();
}

bool DayRows::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    // Rows beyond the flags are hidden, so nothing is listed before the first setEntries().
    return sourceRow < shown_.size() && shown_[sourceRow];
}

QVariant DayRows::data(const QModelIndex& index, int role) const {
    // Numbers the rows as they stand on screen: the top row reads 1 after any sort. Sorting is not
    // affected, since it asks for SortRole and gets the sheet's own order.
    if (role == Qt::DisplayRole && index.column() == DaySheet::ColNo) return QString::number(index.row() + 1);
    return QSortFilterProxyModel::data(index, role);
}

DayList::DayList(DaySheet& sheet, QWidget* parent) : QTableView(parent), rows_(new DayRows(this)) {
    // A row keeps its place when its value changes; otherwise entering a wage in a list sorted by
    // wage would move the row away.
    rows_->setDynamicSortFilter(false);
    // Sorting by the displayed text would put "100" before "21"; this role gives numbers for the
    // number columns.
    rows_->setSortRole(DaySheet::SortRole);
    rows_->setSourceModel(&sheet);
    setModel(rows_);
    // One width for each sheet column, in the order of the enum. The loop runs to ColumnCount, so
    // a column added to the sheet needs a width here.
    const int widths[] = {50, 60, 120, 70, 80, 80, 90};
    for (int c = 0; c < DaySheet::ColumnCount; ++c) setColumnWidth(c, widths[c]);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSortIndicatorShown(false);
    // A click on a header sorts by that column (序号 back to the roster order), so a job type or the
    // blank workloads can be scanned together.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        emit aboutToSort();
        // The first click on a column sorts upwards, the next one on the same column downwards.
        // Another column starts upwards again.
        const Qt::SortOrder order = rows_->sortColumn() == column && rows_->sortOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        rows_->sort(column, order);
        horizontalHeader()->setSortIndicatorShown(column != ColNo);
        horizontalHeader()->setSortIndicator(column, order);
    });
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    setShowGrid(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setIconSize(QSize(16, 20));
    setItemDelegate(new DayRowDelegate(this));
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void DayList::fill(const QVector<int>& entries) {
    // Sorting by column -1 returns the proxy to the order of the sheet, which is the roster order.
    rows_->sort(-1);
    horizontalHeader()->setSortIndicatorShown(false);
    rows_->setEntries(entries);
    // Rows listed both before and after the change would otherwise stay selected.
    clearSelection();
}

int DayList::rowCount() const {
    return rows_->rowCount();
}

int DayList::sheetIndex(int row) const {
    const QModelIndex i = rows_->index(row, 0);
    // A row out of range has no valid index and gives -1.
    return i.isValid() ? rows_->mapToSource(i).row() : -1;
}

int DayList::rowOf(int k) const {
    // A filtered-out entry maps to an invalid index, whose row() is -1.
    return rows_->mapFromSource(rows_->sourceModel()->index(k, 0)).row();
}

QString DayList::text(int row, int column) const {
    return rows_->index(row, column).data().toString();
}

WageTexts DayList::cells(int row) const {
    // These are the displayed texts, the same ones DaySheet::shown() gives, so DaySheet::commit()
    // can compare them with what was typed.
    return {text(row, ColUnt), text(row, ColSalaryUnt), text(row, ColWorkNum), text(row, ColSalaryDay)};
}

QVector<int> DayList::selectedRowNumbers() const {
    QVector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    // The selection model lists rows in no promised order, while filling down depends on the
    // topmost row coming first.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::array<int, 6> DayList::columnWidths() const {
    std::array<int, 6> w{};
    for (int c = 0; c < 6; ++c) w[size_t(c)] = columnWidth(c);
    return w;
}

int DayList::rowIcon(int row) const {
    // Must follow the same rule as the delegate's choice of icon.
    return selectionModel()->isRowSelected(row, QModelIndex()) ? 2 : 0;
}

void DayList::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    if (row >= 0 && !indexAt(at).isValid()) {
        // Right of the last column: the press belongs to the row, as on its cells (with the same keys
        // for adding to or extending the selection).
        const QModelIndex cell = model()->index(row, ColClass);
        // The base class finds the row by position, so the press is moved to the centre of the
        // row's last cell.
        QMouseEvent onRow(event->type(), QPointF(visualRect(cell).center()), event->globalPosition(),
                          event->button(), event->buttons(), event->modifiers());
        QTableView::mousePressEvent(&onRow);
    } else {
        QTableView::mousePressEvent(event);
    }
    // Sent after the base class has updated the selection, with the real pointer position, not the
    // moved one.
    emit mousePressed(event->button(), at);
}

void DayList::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit leftClicked();
}

void DayList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+V is left to the base class.
    if (event->modifiers() == Qt::ControlModifier && (key == Qt::Key_V || key == Qt::Key_D)) {
        event->accept();
        const QModelIndex at = currentIndex();
        if (!at.isValid()) return;
        if (key == Qt::Key_V) {
            emit pasteRequested(at.row(), at.column());
        } else {
            emit fillRequested(at.column());
        }
        return;
    }
    // Keys of the number pad carry a modifier of their own, which must not count as a shortcut.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    const QString text = event->text();
    const bool digit = text.size() == 1 && (text.front().isDigit() || text.front() == QLatin1Char('.'));
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2 || digit)) {
        event->accept();
        const QModelIndex at = currentIndex();
        if (!at.isValid()) return;
        // From 序号 or 姓名 the keys go to the workload, the cell typed most.
        const bool editable = at.column() >= ColUnt && at.column() <= ColSalaryDay;
        // The digit travels with the signal so the keystroke that opens the editor is not lost;
        // Enter and F2 send no text.
        emit editRequested(at.row(), editable ? at.column() : int(ColWorkNum), digit ? text : QString());
        return;
    }
    QTableView::keyPressEvent(event);
}

void DayList::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // Reached by the keyboard: a current cell to type into, on the workload of the row it stands on.
    const Qt::FocusReason reason = event->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason) &&
        rowCount() > 0) {
        const QModelIndex at = currentIndex();
        // A current cell already in an editable column is kept. Otherwise the workload of its row
        // is chosen, or that of the first row when there is no current cell. Focus by mouse is
        // left to the click itself.
        if (!at.isValid() || at.column() < ColUnt || at.column() > ColSalaryDay)
            selectionModel()->setCurrentIndex(
                model()->index(at.isValid() ? at.row() : 0, ColWorkNum),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

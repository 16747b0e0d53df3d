/*
 * Fills and draws a table whose rows are selected whole and cannot be edited. The constructor
 * stores the column layout, which then sets the header, the alignment and the number of cells
 * addRow makes. Column 0 holds the picture and caption, so entry n of a row's cells lands in
 * column n + 1. Cells with a picture are laid out by the delegate here, the others by Qt's styled
 * drawing.
 */
#include "settle/report_list.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/colors.h"
#include "ui/row_delegate.h"
#include "ui/widgets.h"

namespace {

class RowDelegate : public ReportRowDelegate {
public:
    using ReportRowDelegate::ReportRowDelegate;

protected:

    // The caption column draws its picture and text tightly, so a row number of two or three digits
    // still fits beside the picture in a column 40 pixels wide.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        if (icon.isNull()) {
            // Qt's drawing calls the virtual initStyleOption itself, so both paths start from the
            // same prepared option.
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        painter->save();
        // Nothing else paints the background on this path, so the brush prepared by
        // initStyleOption is filled in by hand.
        painter->fillRect(opt.rect, opt.backgroundBrush);
        const QSize size = opt.decorationSize;
        icon.paint(painter,
                   QRect(opt.rect.left() + 2, opt.rect.top() + (opt.rect.height() - size.height()) / 2,
                         size.width(), size.height()));
        // With a 16-pixel picture in a cell 40 pixels wide, the text starts at 20 and stops 2
        // short of the edge, which leaves it 18 pixels.
        const QRect textRect = opt.rect.adjusted(size.width() + 4, 0, -2, 0);
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(QPalette::Text));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }
};

}  // namespace

ReportList::ReportList(const QVector<Column>& columns, QWidget* parent)
    : QTableWidget(0, int(columns.size()), parent), columns_(columns) {
    setItemDelegate(new RowDelegate(this));
    setUpReportView(this, QAbstractItemView::SingleSelection, 20);
    for (int c = 0; c < columns_.size(); ++c) {
        auto* item = new QTableWidgetItem(columns_[c].caption);
        item->setTextAlignment(columns_[c].alignment | Qt::AlignVCenter);
        setHorizontalHeaderItem(c, item);
        if (columns_[c].width > 0) setColumnWidth(c, columns_[c].width);
    }
    // A width of 0 stretches only the last column; elsewhere it just leaves the column's width
    // unset.
    horizontalHeader()->setStretchLastSection(!columns_.isEmpty() && columns_.last().width == 0);
}

void ReportList::addRow(const QIcon& icon, const QString& caption, const QStringList& cells) {
    const int row = rowCount();
    insertRow(row);
    for (int c = 0; c < columns_.size(); ++c) {
        // QStringList::value gives an empty text when cells is shorter than the columns; surplus
        // entries are ignored.
        auto* item = new QTableWidgetItem(c == 0 ? caption : cells.value(c - 1));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setTextAlignment(columns_[c].alignment | Qt::AlignVCenter);
        if (c == 0) item->setIcon(icon);
        setItem(row, c, item);
    }
}

QString ReportList::text(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

int ReportList::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ReportList::selectOnly(int row) {
    // Clearing first means that -1 leaves nothing selected. Listeners may see the selection empty
    // before the new row arrives.
    clearSelection();
    if (row < 0 || row >= rowCount()) return;
    setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
    selectRow(row);
    scrollToItem(item(row, 0));
}

void ReportList::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // Emitted before the base class handles the press, so receivers run while the old selection
    // still stands.
    emit pressedAt(at.isValid() ? model()->index(at.row(), 0) : QModelIndex());
    // A press beside the rows drops the selection (the view does that for a single selection).
    QTableWidget::mousePressEvent(event);
}

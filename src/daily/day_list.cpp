#include "daily/day_list.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/colors.h"
#include "ui/icons.h"

namespace dayicons {

namespace {

QPixmap centredIn(const QPixmap& picture, int w, int h) {
    QPixmap out(w, h);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap((w - picture.width()) / 2, (h - picture.height()) / 2, picture);
    return out;
}

}  // namespace

QIcon row(int number) {
    static const QIcon icons[] = {
        QIcon(centredIn(icons::person(icons::personGreen(), 16), 16, 20)),
        QIcon(icons::pencil(16, 20)),
        QIcon(icons::arrow(16, 20)),
    };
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

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool selected = option->state & QStyle::State_Selected;
        option->backgroundBrush = colors::rowBackground(index.row(), selected);
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (index.column() == DayList::ColNo) {
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->icon = dayicons::row(selected ? 2 : 0);
            option->decorationSize = QSize(16, 20);
        }
    }
};

}  // namespace

DayList::DayList(QWidget* parent) : QTableWidget(parent) {
    setColumnCount(7);
    const struct {
        const char* caption;
        int width;
        Qt::Alignment align;
    } columns[] = {
        {"序号", 50, Qt::AlignLeft},  {"姓名", 60, Qt::AlignLeft},    {"计费方式", 120, Qt::AlignLeft},
        {"单价", 70, Qt::AlignRight}, {"工作量", 80, Qt::AlignRight}, {"今日工资", 80, Qt::AlignRight},
    };
    for (int c = 0; c < 6; ++c) {
        auto* header = new QTableWidgetItem(QString::fromUtf8(columns[c].caption));
        header->setTextAlignment(columns[c].align | Qt::AlignVCenter);
        setHorizontalHeaderItem(c, header);
        setColumnWidth(c, columns[c].width);
    }
    setColumnHidden(ColIndex, true);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(0);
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

void DayList::fill(const QVector<int>& entries, const DaySheet& sheet) {
    // Dropping the rows also drops any persistent index into them (EditItem).
    setRowCount(0);
    setRowCount(int(entries.size()));
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (int row = 0; row < entries.size(); ++row) {
        const int k = entries[row];
        const WageTexts shown = sheet.shown(k);
        const QString texts[7] = {QString::number(row + 1), sheet.WorkerName[k], shown.unt,
                                  shown.salaryUnt,          shown.workNum,       shown.salaryDay,
                                  QString::number(k)};
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setTextAlignment(c >= ColSalaryUnt && c <= ColSalaryDay ? right : left);
            setItem(row, c, item);
        }
    }
}

int DayList::sheetIndex(int row) const {
    const QTableWidgetItem* cell = item(row, ColIndex);
    return cell ? cell->text().toInt() : -1;
}

WageTexts DayList::cells(int row) const {
    auto text = [&](int c) { return item(row, c) ? item(row, c)->text() : QString(); };
    return {text(ColUnt), text(ColSalaryUnt), text(ColWorkNum), text(ColSalaryDay)};
}

void DayList::setCells(int row, const WageTexts& texts) {
    item(row, ColUnt)->setText(texts.unt);
    item(row, ColSalaryUnt)->setText(texts.salaryUnt);
    item(row, ColWorkNum)->setText(texts.workNum);
    item(row, ColSalaryDay)->setText(texts.salaryDay);
}

QVector<int> DayList::selectedRowNumbers() const {
    QVector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::array<int, 6> DayList::columnWidths() const {
    std::array<int, 6> w{};
    for (int c = 0; c < 6; ++c) w[size_t(c)] = columnWidth(c);
    return w;
}

int DayList::rowIcon(int row) const {
    return selectionModel()->isRowSelected(row, QModelIndex()) ? 2 : 0;
}

void DayList::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int row = rowAt(at.y());
    if (row >= 0 && !indexAt(at).isValid()) {
        // Right of the last column: the press belongs to the row, as on its cells (with the same keys
        // for adding to or extending the selection).
        const QModelIndex cell = model()->index(row, ColSalaryDay);
        QMouseEvent onRow(event->type(), QPointF(visualRect(cell).center()), event->globalPosition(),
                          event->button(), event->buttons(), event->modifiers());
        QTableWidget::mousePressEvent(&onRow);
    } else {
        QTableWidget::mousePressEvent(event);
    }
    emit mousePressed(event->button(), at);
}

void DayList::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit leftClicked();
}

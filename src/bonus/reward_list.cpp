/*
 * Shows reward, penalty and advance records in a read-only table and marks the selected rows with
 * a different picture. The list hands its records to the model, which turns them into cell texts.
 * Selection runs the other way: each change is read from the view as one flag per row, given to
 * the model for the pictures, and then announced with rowsSelected. The flags must stay as long as
 * the record list, since both are addressed by row number.
 */
#include "bonus/reward_list.h"

#include <QHeaderView>
#include <QIcon>
#include <QStyledItemDelegate>

#include "core/texts.h"
#include "ui/colors.h"
#include "ui/icons.h"
#include "ui/row_delegate.h"
#include "ui/widgets.h"

namespace {

// Widths of the first four columns in Column order; the explanation takes the rest of the view.
const int kWidths[] = {70, 70, 100, 50};

// The icons are built on the first call, when the application already exists as pixmaps require,
// and are then shared by all rows.
const QIcon& rowIcon(bool selected) {
    static const QIcon pencil(icons::pencil(16, RewardList::kRowHeight));
    static const QIcon arrow(icons::arrow(16, RewardList::kRowHeight));
    return selected ? arrow : pencil;
}

}  // namespace

void RewardModel::setRecords(QVector<rewards::Record> records) {
    beginResetModel();
    records_ = std::move(records);
    // Replaced inside the reset, so the view cannot ask for a row whose flag is missing.
    selected_ = QVector<bool>(records_.size(), false);
    endResetModel();
}

void RewardModel::markSelected(const QVector<bool>& selected) {
    // With no records the last row below would be -1, which gives no valid index.
    if (selected == selected_ || records_.isEmpty()) return;
    selected_ = selected;
    selected_.resize(records_.size());
    // Only the name cell has a picture, so the other columns need no repaint.
    emit dataChanged(index(0, ColName), index(int(records_.size()) - 1, ColName),
                     {Qt::DecorationRole, PictureRole});
}

QString RewardModel::cellText(const rewards::Record& r, int column) {
    switch (column) {
        case ColName:
            return r.workerName;
        case ColKind:
            // Tested before the sign, so an advance is never labelled as a reward or penalty.
            if (r.advance) return QStringLiteral("借支");
            return r.isReward() ? QStringLiteral("奖励") : QStringLiteral("扣罚");
        case ColDate: {
            const QDate date = texts::fromEdDate(r.date);
            // A date that cannot be parsed is shown as stored instead of as an empty cell.
            return date.isValid() ? texts::shortDate(date) : r.date;
        }
        case ColMoney:
            return r.money ? texts::generalNumber(*r.money) : QString();
        case ColExpn:
            // Reason and explanation share a column: "A" and "B" give "A：B", and if one is empty
            // the other stands alone without the colon.
            if (r.reasonName.isEmpty()) return r.explanation;
            return r.explanation.isEmpty() ? r.reasonName : r.reasonName + QStringLiteral("：") + r.explanation;
        default:
            return {};
    }
}

int RewardModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(records_.size());
}

int RewardModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RewardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= records_.size()) return {};
    const rewards::Record& r = records_[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            return cellText(r, index.column());
        case Qt::DecorationRole:
            // value returns false for a row beyond the flags instead of reading past the end.
            if (index.column() == ColName) return rowIcon(selected_.value(index.row()));
            return {};
        case PictureRole:
            // The same state as the icon in a form that can be compared as a number.
            if (index.column() == ColName) return selected_.value(index.row()) ? 2 : 1;
            return {};
        case Qt::TextAlignmentRole:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant RewardModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        static const char* const captions[] = {"姓名", "额外奖扣", "日期", "金额", "说明"};
        if (section >= 0 && section < ColumnCount) return QString::fromUtf8(captions[section]);
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

RewardList::RewardList(QWidget* parent) : QTableView(parent), model_(new RewardModel(this)) {
    setModel(model_);
    setItemDelegate(new ReportRowDelegate(this));
    setUpReportView(this, QAbstractItemView::ExtendedSelection, kRowHeight);
    setContextMenuPolicy(Qt::CustomContextMenu);
    horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < 4; ++c) setColumnWidth(c, kWidths[c]);
    setColumnHidden(RewardModel::ColName, true);
    // Must follow setModel, which creates the selection model connected here.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &RewardList::followSelection);
    // A model reset clears the selection without emitting selectionChanged, so listeners would
    // otherwise not hear that the selected rows are gone.
    connect(model_, &QAbstractItemModel::modelReset, this, &RewardList::followSelection);
}

void RewardList::setRecords(QVector<rewards::Record> records, bool showNames) {
    setColumnHidden(RewardModel::ColName, !showNames);
    // The width a hidden column had is not kept by every style; give it back.
    if (showNames) setColumnWidth(RewardModel::ColName, kWidths[RewardModel::ColName]);
    model_->setRecords(std::move(records));
}

QString RewardList::text(int row, int column) const {
    return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}

QVector<bool> RewardList::selectedFlags() const {
    // Read from the ranges: a row counts as selected whichever of its cells the selection names.
    QVector<bool> selected(model_->rowCount(), false);
    // The bound on row keeps a range that outlives its rows from writing past the flags. With four
    // rows and a range from 1 to 2, the result is false, true, true, false.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom() && row < selected.size(); ++row)
            selected[row] = true;
    return selected;
}

QVector<int> RewardList::selectedRowNumbers() const {
    const QVector<bool> selected = selectedFlags();
    QVector<int> rows;
    // Walking the flags gives ascending numbers without repeats, whatever order the rows were
    // picked in.
    for (int row = 0; row < selected.size(); ++row)
        if (selected[row]) rows.push_back(row);
    return rows;
}

void RewardList::followSelection() {
    // The pictures are updated before the signal, so a listener that reads them sees the new
    // state.
    model_->markSelected(selectedFlags());
    emit rowsSelected();
}

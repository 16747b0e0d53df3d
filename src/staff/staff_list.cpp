/*
 * Draws the roster as an icon view in which group headers are items of the same list, marked by
 * HeaderRole and painted by their own branch of the delegate. byLoad_ holds the worker items in
 * roster order and is what selection, lookup and regrouping go by; arrange alone decides the order
 * on screen. setRoster makes new items, while setGrouped moves the existing ones and restores
 * their selection. Each selection change leads to updatePictures, which swaps the person icons.
 */
#include "staff/staff_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>

#include "ui/colors.h"
#include "ui/icons.h"

namespace {

constexpr int kPicture = 45;
constexpr int kCellWidth = 84;
constexpr int kCellHeight = kPicture + 30;
constexpr int kHeaderHeight = 28;

// Keeps the view because a header's size depends on the viewport's width and the spacing, which
// sizeHint is not given.
class StaffDelegate : public QStyledItemDelegate {
public:
    explicit StaffDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // With a viewport of 600 and a spacing of 4 a header is 591 wide, which leaves no room for
        // an 84 wide cell beside it. In a viewport of 80 the sum gives 71, and the minimum raises
        // it to 84.
        if (index.data(StaffList::HeaderRole).toBool()) {
            // As wide as the list, so a header always starts a row of its own and ends it.
            return QSize(std::max(kCellWidth, view_->viewport()->width() - 2 * view_->spacing() - 1),
                         kHeaderHeight);
        }
        return QSize(kCellWidth, kCellHeight);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        const QRect r = option.rect;
        if (index.data(StaffList::HeaderRole).toBool()) {
            QFont f = option.font;
            f.setBold(true);
            p->setFont(f);
            p->setPen(QColor(30, 70, 140));
            const QRect text = r.adjusted(6, 0, -6, -4);
            p->drawText(text, Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
            // Measured in the bold font, as drawn. The line starts 14 plus the text's width from
            // the left: 6 for the text's inset and 8 as a gap, so a caption 50 wide puts it at 64.
            const int tw = QFontMetrics(f).horizontalAdvance(index.data(Qt::DisplayRole).toString());
            p->setPen(QColor(150, 170, 200));
            p->drawLine(r.left() + 14 + tw, r.bottom() - 10, r.right() - 6, r.bottom() - 10);
            p->restore();
            return;
        }
        // The base class paints nothing here, so the selection and, below, the focus frame have to
        // be drawn by hand.
        if (option.state & QStyle::State_Selected)
            p->fillRect(r.adjusted(1, 1, -1, -1), colors::inactiveCaption());
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QRect pic(r.left() + (r.width() - kPicture) / 2, r.top() + 3, kPicture, kPicture);
        icon.paint(p, pic);
        p->setPen(option.palette.color(QPalette::Text));
        p->setFont(option.font);
        // In an 84 by 75 cell at 0,0 the picture covers rows 3 to 47; the name gets 80 pixels of
        // width from row 49 on and is cut with dots when longer.
        const QRect text(r.left() + 2, pic.bottom() + 2, r.width() - 4, r.bottom() - pic.bottom() - 2);
        const QString name = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                           Qt::ElideRight, text.width());
        p->drawText(text, Qt::AlignHCenter | Qt::AlignTop, name);
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
            p->drawRect(r.adjusted(1, 1, -2, -2));
        }
        p->restore();
    }

private:
    QListView* view_;
};

// Both icons are made once, on the first call, and shared by the items from then on.
const QIcon& pictureFor(bool selected) {
    static const QIcon green(icons::person(icons::personGreen()));
    static const QIcon red(icons::person(icons::personRed()));
    return selected ? red : green;
}

}  // namespace

StaffList::StaffList(QWidget* parent) : QListWidget(parent) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // Headers and workers differ in size; with uniform sizes the view would take one item's size
    // for them all.
    setUniformItemSizes(false);
    setSpacing(4);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setIconSize(QSize(kPicture, kPicture));
    setItemDelegate(new StaffDelegate(this));
    connect(this, &QListWidget::itemSelectionChanged, this, &StaffList::updatePictures);
}

// Accepts nullptr, so the result of itemAt on empty space can be passed straight in.
bool StaffList::isHeader(const QListWidgetItem* item) {
    return item && item->data(HeaderRole).toBool();
}

void StaffList::setRoster(const Roster& roster) {
    roster_ = roster;
    clear();
    // clear() has deleted the items these pointers name. The empty vector also tells arrange to
    // build new ones from roster_.
    byLoad_.clear();
    arrange();
}

void StaffList::setGrouped(bool on) {
    if (on == grouped_) return;
    // Taking an item out of the list drops its selection, so it is remembered by load index, which
    // regrouping does not change.
    QSet<int> selected;
    for (QListWidgetItem* item : selectedWorkers()) selected.insert(item->data(LoadIndexRole).toInt());
    grouped_ = on;
    arrange();
    // Keeps itemSelectionChanged from firing once per worker. Listeners hear nothing of the
    // restoring, and updatePictures has to be called by hand afterwards.
    blockSignals(true);
    for (int i : selected) byLoad_[i]->setSelected(true);
    blockSignals(false);
    updatePictures();
}

void StaffList::arrange() {
    // Items are taken out and put back rather than rebuilt, so the rows keep their identity.
    QVector<QListWidgetItem*> keep = byLoad_;
    while (count() > 0) {
        // takeItem passes ownership to the caller: headers are deleted because they are made anew
        // below, worker items live on through byLoad_.
        QListWidgetItem* item = takeItem(0);
        if (isHeader(item)) delete item;
    }
    if (keep.isEmpty()) {
        for (int i = 0; i < roster_.workers.size(); ++i) {
            const RosterEntry& w = roster_.workers[i];
            auto* item = new QListWidgetItem(w.name);
            item->setData(ClassNameRole, w.className);
            item->setData(IdRole, QString::number(w.id));
            item->setData(PictureRole, 0);
            // Equals the item's place in byLoad_ and in roster_.workers; the grouping below and
            // setGrouped both rely on that match.
            item->setData(LoadIndexRole, i);
            item->setIcon(pictureFor(false));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            keep.push_back(item);
        }
        byLoad_ = keep;
    }
    if (!grouped_) {
        for (QListWidgetItem* item : byLoad_) addItem(item);
        return;
    }
    QStringList captions;
    for (const JobType& t : roster_.jobTypes) captions << t.name;
    captions << QStringLiteral("未分类");
    // One group per job type and a last one for 未分类. groupOf's result is used as the index
    // unchecked by a lookup, so with three job types it must be 0 to 3, where 3 is 未分类.
    QVector<QVector<QListWidgetItem*>> groups(captions.size());
    for (int i = 0; i < roster_.workers.size(); ++i)
        groups[roster_.groupOf(roster_.workers[i])].push_back(byLoad_[i]);
    for (int g = 0; g < captions.size(); ++g) {
        auto* header = new QListWidgetItem(captions[g]);
        header->setData(HeaderRole, true);
        // Without ItemIsSelectable a header stays out of the selection. A job type with no workers
        // still gets its header.
        header->setFlags(Qt::ItemIsEnabled);
        header->setData(Qt::AccessibleTextRole, captions[g]);
        addItem(header);
        for (QListWidgetItem* item : groups[g]) addItem(item);
    }
}

QVector<QListWidgetItem*> StaffList::selectedWorkers() const {
    QVector<QListWidgetItem*> out;
    for (QListWidgetItem* item : byLoad_)
        if (item->isSelected()) out.push_back(item);
    return out;
}

void StaffList::selectAllWorkers() {
    // Selecting item by item would run updatePictures over the whole list once per worker; one
    // combined selection runs it once.
    QItemSelection all;
    for (QListWidgetItem* item : byLoad_) {
        const QModelIndex i = indexFromItem(item);
        all.select(i, i);
    }
    selectionModel()->select(all, QItemSelectionModel::Select);
}

QStringList StaffList::groupCaptions() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (isHeader(item(i))) out << item(i)->text();
    return out;
}

void StaffList::updatePictures() {
    for (QListWidgetItem* item : byLoad_) {
        const bool sel = item->isSelected();
        // PictureRole records which icon is set, so only items whose state changed get a new one.
        // The role and the icon must be changed together.
        if (item->data(PictureRole).toInt() == (sel ? 2 : 0)) continue;
        item->setData(PictureRole, sel ? 2 : 0);
        item->setIcon(pictureFor(sel));
    }
}

void StaffList::mousePressEvent(QMouseEvent* event) {
    QListWidgetItem* item = itemAt(event->position().toPoint());
    // Sent before the base class handles the press, so a receiver knows the pressed worker before
    // the selection changes.
    emit pressedOn(isHeader(item) ? nullptr : item);
    QListWidget::mousePressEvent(event);
}

void StaffList::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    // Sent for headers and empty space as well and carries no item; the receiver goes by the last
    // pressedOn.
    emit doubleClicked();
}

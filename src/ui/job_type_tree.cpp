/*
 * Shows the nodes as one top item with all the others as its children. Each item holds, under
 * kNodeRole, its index into nodes_, and currentNode() turns the current item back into a
 * WorkerNode through it. A change of the current item is passed on as nodeChosen, except while
 * setNodes() or selectTopSilently() blocks the tree's signals.
 */
#include "ui/job_type_tree.h"

#include <QPainter>
#include <QSignalBlocker>

#include "ui/icons.h"

namespace {

constexpr int kNodeRole = Qt::UserRole + 1;

QPixmap house(int w, int h) {
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // At 16 x 24 top is 5: the roof takes 5 to 12 and the walls 12 to 19.
    const double top = (h - 14) / 2.0;
    p.setPen(QPen(QColor(150, 60, 40), 1));
    p.setBrush(QColor(214, 90, 60));
    QPolygonF roof;
    roof << QPointF(1, top + 7) << QPointF(w / 2.0, top) << QPointF(w - 1, top + 7);
    p.drawPolygon(roof);
    p.setPen(QPen(QColor(120, 100, 70), 1));
    p.setBrush(QColor(245, 225, 170));
    p.drawRect(QRectF(3, top + 7, w - 6, 7));
    p.setBrush(QColor(120, 80, 50));
    p.drawRect(QRectF(w / 2.0 - 1.5, top + 9, 3, 5));
    return pm;
}

// A node's picture: a house for the top node, a folder for the others, an arrow while it is selected.
QIcon nodeIcon(bool top) {
    QIcon icon;
    icon.addPixmap(top ? house(16, 24) : icons::folder(QColor(240, 190, 60), 16, 24), QIcon::Normal);
    icon.addPixmap(icons::arrow(16, 24), QIcon::Selected);
    return icon;
}

}  // namespace

JobTypeTree::JobTypeTree(QWidget* parent) : QTreeWidget(parent) {
    setAccessibleName(QStringLiteral("工种"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(14);
    setIconSize(QSize(16, 24));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // The chosen job type stays marked while the user works in the lists.
    QPalette pal = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    setPalette(pal);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The current item can be null when the tree loses its items; that is no choice to report.
        if (item) emit nodeChosen(currentNode());
    });
}

void JobTypeTree::setNodes(const QVector<WorkerNode>& nodes) {
    const QSignalBlocker quiet(this);
    clear();
    // nodes_ keeps its former entries here, but with no item left currentNode() answers with all
    // workers.
    if (nodes.isEmpty()) return;
    // Built on the first call and kept, since pixmaps need the running application.
    static const QIcon topIcon = nodeIcon(true);
    static const QIcon childIcon = nodeIcon(false);
    auto* top = new QTreeWidgetItem(this, QStringList(nodes.first().caption));
    top->setIcon(0, topIcon);
    top->setData(0, kNodeRole, QVariant::fromValue(0));
    for (int i = 1; i < nodes.size(); ++i) {
        auto* item = new QTreeWidgetItem(top, QStringList(nodes[i].caption));
        item->setIcon(0, childIcon);
        item->setData(0, kNodeRole, i);
    }
    nodes_ = nodes;
    // The user cannot expand items in this tree, so the children show only because of this call.
    top->setExpanded(true);
    setCurrentItem(top);
}

WorkerNode JobTypeTree::currentNode() const {
    const QTreeWidgetItem* item = currentItem();
    if (!item) return allWorkersNode();
    // An index outside nodes_ gives all workers.
    return nodes_.value(item->data(0, kNodeRole).toInt(), allWorkersNode());
}

void JobTypeTree::selectTopSilently() {
    if (!hasNodes()) return;
    const QSignalBlocker quiet(this);
    setCurrentItem(topLevelItem(0));
}

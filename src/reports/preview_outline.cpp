/*
 * Shows the pages as a column of small pictures and reports the one the user picks. OutlinePanel
 * is the list view and ThumbnailModel feeds it, painting a page when the view first asks for its
 * picture and keeping the result in a cache. Both work from the document pointer they are given,
 * so the document must outlive them. Choices leave through pageChosen, and showCurrent brings the
 * page shown elsewhere back into the list.
 */
#include "reports/preview_outline.h"

#include <QPainter>
#include <QSignalBlocker>

namespace report {

// Pictures are inserted at the default cost of 1, so the cache holds up to 400 of them before it
// drops the least recently used.
ThumbnailModel::ThumbnailModel(const Document* doc, int width, QObject* parent)
    : QAbstractListModel(parent), doc_(doc), width_(width), cache_(400) {}

int ThumbnailModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !doc_ ? 0 : static_cast<int>(doc_->pages.size());
}

QSize ThumbnailModel::thumbnailSize() const {
    // Without a paper size there is no ratio to divide by, so the picture is square. Otherwise
    // paper of 210 by 297 at width 110 gives 155.57, rounded to 156.
    if (!doc_ || doc_->paperSize.isEmpty()) return {width_, width_};
    return {width_, qRound(width_ * doc_->paperSize.height() / doc_->paperSize.width())};
}

QPixmap ThumbnailModel::thumbnail(int page) const {
    // The key is the page number alone, so a page changed after its first painting would keep its
    // old picture.
    if (QPixmap* kept = cache_.object(page)) return *kept;
    const QSize size = thumbnailSize();
    QPixmap picture(size);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        if (!doc_->paperSize.isEmpty()) {
            const double s = size.width() / doc_->paperSize.width();
            painter.scale(s, s);
        }
        paintPage(painter, doc_->pages[static_cast<size_t>(page)]);
        // Back to pixels, so the frame is not scaled with the page.
        painter.resetTransform();
        painter.setPen(QColor(120, 120, 120));
        painter.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    }
    ++rendered_;
    // The cache owns the new pixmap and may delete it later, which is why callers get a copy.
    cache_.insert(page, new QPixmap(picture));
    return picture;
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const {
    // This check also covers a null document, which has no rows, so thumbnail can use the pointer
    // and index unchecked.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::number(index.row() + 1);
        case Qt::DecorationRole:
            return thumbnail(index.row());
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return QStringLiteral("第 %1 页").arg(index.row() + 1);
        case Qt::TextAlignmentRole:
            return int(Qt::AlignHCenter | Qt::AlignTop);
        default:
            return {};
    }
}

OutlinePanel::OutlinePanel(const Document* doc, QWidget* parent)
    : QListView(parent), model_(new ThumbnailModel(doc, 110, this)) {
    setObjectName(QStringLiteral("lvOutline"));
    setAccessibleName(QStringLiteral("页面缩略图"));
    setToolTip(QStringLiteral("页面缩略图：单击转到该页"));
    setModel(model_);
    setViewMode(QListView::IconMode);
    // Icon mode would otherwise wrap its items in rows and let them be dragged.
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);  // the list then asks only visible rows for their pictures
    setIconSize(model_->thumbnailSize());
    setSpacing(6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMinimumWidth(model_->thumbnailSize().width() + 48);
    // Clicks come from the mouse and activation also from the keyboard; one action can raise both,
    // so the same page may be reported twice.
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex& index) { emit pageChosen(index.row()); });
    connect(this, &QListView::activated, this,
            [this](const QModelIndex& index) { emit pageChosen(index.row()); });
}

void OutlinePanel::showCurrent(int page) {
    const QModelIndex index = model_->index(page);
    // A page outside the document leaves the selection as it is.
    if (!index.isValid()) return;
    const QSignalBlocker block(this);
    setCurrentIndex(index);
    scrollTo(index);
}

}  // namespace report

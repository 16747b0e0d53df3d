/*
 * Shows a document as one column of equal-sized pages in a scroll area and tracks which page
 * counts as current. pageRect() gives the content pixels in which scrolling, hit boxes and
 * painting work; it follows from zoom_, the paper size and the window width. Zoom changes go
 * through applyZoom(), which drops stale pictures, resets the scroll ranges and then moves the
 * view. Scrolling by the user picks the current page in scrollContentsBy(), while goToPage() and
 * setHits() raise navigating_ so that the page they choose is not replaced.
 */
#include "reports/preview_page_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr int kGap = 16;                     // grey space around and between pages, in pixels
constexpr int kCacheKilobytes = 256 * 1024;  // page pictures kept; A4 at 100 % is about 3.5 MB
const QColor kDesk(0x80, 0x86, 0x8e);
const QColor kHitFill(255, 225, 0, 110);
const QColor kCurrentHitFill(255, 120, 0, 120);

}  // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent), cache_(kCacheKilobytes) {
    setObjectName(QStringLiteral("pageView"));
    // Always shown, so the viewport width does not depend on the content height; a width fit would
    // otherwise lose width to a bar it had made appear.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("预览页面"));
}

void PageView::setDocument(const Document* doc) {
    doc_ = doc;
    // Pictures are keyed by page number alone and hits index into the old pages, so neither may
    // outlive the change of document.
    cache_.clear();
    hits_.clear();
    currentHit_ = -1;
    current_ = 0;
    updateScrollBars();
    scrollToPageTop(0);
    viewport()->update();
}

int PageView::pageCount() const {
    return doc_ ? static_cast<int>(doc_->pages.size()) : 0;
}

double PageView::screenScale() const {
    return logicalDpiX() / kUnitsPerInch;
}

QSize PageView::pageSize() const {
    if (!doc_ || doc_->paperSize.isEmpty()) return {0, 0};
    const double s = zoom_ * screenScale();
    return {std::max(1, qRound(doc_->paperSize.width() * s)),
            std::max(1, qRound(doc_->paperSize.height() * s))};
}

QRect PageView::pageRect(int index) const {
    const QSize size = pageSize();
    // A page narrower than the window is centred, a wider one keeps kGap at its side: in a window
    // 1200 wide, a page of 800 starts at x 200, while one of 1400 makes the content 1432 wide and
    // starts at 16.
    const int contentWidth = std::max(viewport()->width(), size.width() + 2 * kGap);
    return {(contentWidth - size.width()) / 2, kGap + index * (size.height() + kGap), size.width(),
            size.height()};
}

double PageView::fitZoom(Fit fit) const {
    if (!doc_ || doc_->paperSize.isEmpty()) return zoom_;
    const double s = screenScale();
    // The margins stay the same in pixels at every zoom, so they come off before dividing: a
    // window 832 wide leaves 800, and a page 1000 wide at 100 % gives 0.8. A tiny window can give
    // a negative result, which applyZoom() raises to minZoom().
    const double byWidth = (viewport()->width() - 2.0 * kGap) / (doc_->paperSize.width() * s);
    if (fit == Fit::Width) return byWidth;
    const double byHeight = (viewport()->height() - 2.0 * kGap) / (doc_->paperSize.height() * s);
    return std::min(byWidth, byHeight);
}

void PageView::setZoom(double zoom) {
    fit_ = Fit::None;
    applyZoom(zoom);
}

void PageView::setFit(Fit fit) {
    fit_ = fit;
    if (fit != Fit::None) applyZoom(fitZoom(fit));
}

void PageView::applyZoom(double zoom) {
    zoom = std::clamp(zoom, minZoom(), maxZoom());
    // Keep the same place of the current page at the top of the window.
    const QRect before = pageRect(current_);
    // Taken before zoom_ changes, since pageRect() depends on it. A fraction of the page is kept
    // because the gaps do not scale: 500 pixels into a page 1000 high is 0.5, which lands 1000
    // pixels into it at a height of 2000.
    const double into =
        before.height() > 0 ? (verticalScrollBar()->value() - before.top()) / double(before.height()) : 0;
    const bool changed = std::abs(zoom - zoom_) > 1e-9;
    zoom_ = zoom;
    // The cache key holds no zoom, so a picture left over would be drawn at the wrong size.
    if (changed) cache_.clear();
    updateScrollBars();
    const QRect after = pageRect(current_);
    navigating_ = true;
    verticalScrollBar()->setValue(after.top() + qRound(into * after.height()));
    navigating_ = false;
    viewport()->update();
    if (changed) emit zoomChanged(zoom_);
}

void PageView::updateScrollBars() {
    const QSize size = pageSize();
    const int n = pageCount();
    const int contentWidth = size.width() + 2 * kGap;
    const int contentHeight = kGap + n * (size.height() + kGap);
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(20, size.height() / 20));
}

void PageView::goToPage(int index) {
    if (pageCount() == 0) return;
    index = std::clamp(index, 0, pageCount() - 1);
    scrollToPageTop(index);
    // Set apart from the scrolling, because the bar cannot always reach the page's top: when all
    // pages fit in the window it does not move at all.
    setCurrent(index);
}

void PageView::scrollToPageTop(int index) {
    navigating_ = true;
    verticalScrollBar()->setValue(pageRect(index).top() - kGap);
    navigating_ = false;
}

void PageView::setCurrent(int index) {
    if (index == current_) return;
    current_ = index;
    emit currentPageChanged(index);
}

void PageView::scrollContentsBy(int, int) {
    viewport()->update();
    if (navigating_ || pageCount() == 0) return;
    const QSize size = pageSize();
    const int line = verticalScrollBar()->value() + viewport()->height() / 4;
    // The first page whose bottom lies below the line.
    const int stride = size.height() + kGap;
    const int index =
        stride > 0 ? static_cast<int>(std::floor(double(line - kGap - size.height()) / stride)) + 1 : 0;
    setCurrent(std::clamp(index, 0, pageCount() - 1));
}

void PageView::setHits(const std::vector<FindHit>& hits, int current) {
    hits_ = hits;
    currentHit_ = current >= 0 && current < static_cast<int>(hits.size()) ? current : -1;
    if (currentHit_ >= 0) {
        const FindHit& hit = hits_[static_cast<size_t>(currentHit_)];
        const QRect box = hitRect(hit).toAlignedRect();
        const QRect seen(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                         viewport()->height());
        navigating_ = true;
        // A hit wholly in sight leaves the view still. Otherwise it goes a third of the way down:
        // a box at 3000 in a window 900 high scrolls to 2700.
        if (!seen.contains(box)) {
            verticalScrollBar()->setValue(box.top() - viewport()->height() / 3);
            if (box.left() < seen.left() || box.right() > seen.right())
                horizontalScrollBar()->setValue(box.center().x() - viewport()->width() / 2);
        }
        navigating_ = false;
        setCurrent(hit.page);
    }
    viewport()->update();
}

QRectF PageView::hitRect(const FindHit& hit) const {
    const QRect page = pageRect(hit.page);
    const double s = zoom_ * screenScale();
    const QRectF box = doc_->pages[static_cast<size_t>(hit.page)].texts[static_cast<size_t>(hit.item)].box;
    return {page.left() + box.left() * s, page.top() + box.top() * s, box.width() * s, box.height() * s};
}

QPixmap PageView::pagePicture(int index) {
    if (QPixmap* kept = cache_.object(index)) return *kept;
    const qreal ratio = devicePixelRatioF();
    const QSize size = pageSize();
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        const double s = zoom_ * screenScale();
        painter.scale(s, s);
        paintPage(painter, doc_->pages[static_cast<size_t>(index)]);
    }
    ++rendered_;
    // The cost counts 4 bytes for each device pixel, so 1000 by 1024 costs 4000. QCache drops at
    // once an object that costs more than its limit; the cap lets a huge picture stay instead of
    // being rendered at every repaint.
    const qint64 kilobytes = qint64(picture.width()) * picture.height() * 4 / 1024;
    cache_.insert(index, new QPixmap(picture),
                  static_cast<int>(std::min<qint64>(kilobytes, kCacheKilobytes)));
    return picture;
}

void PageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), kDesk);
    const int n = pageCount();
    if (n == 0) return;
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect exposed = event->rect().translated(scroll);
    const QSize size = pageSize();
    const int stride = size.height() + kGap;
    // With a stride of 1016, an exposed top of 2100 gives 2084 / 1016, which is page 2. The stride
    // is at least kGap, so it is never zero.
    const int first = std::clamp((exposed.top() - kGap) / stride, 0, n - 1);
    const int last = std::clamp((exposed.bottom() - kGap) / stride, 0, n - 1);
    painter.translate(-scroll);
    for (int i = first; i <= last; ++i) {
        const QRect page = pageRect(i);
        // The first page in the range may have only the gap below it exposed; it is not rendered
        // for that.
        if (!page.intersects(exposed)) continue;
        painter.fillRect(page.translated(3, 3),
                         QColor(0, 0, 0, 60));  // a shadow lifts the sheet off the desk
        painter.drawPixmap(page.topLeft(), pagePicture(i));
    }
    for (int h = 0; h < static_cast<int>(hits_.size()); ++h) {
        const FindHit& hit = hits_[static_cast<size_t>(h)];
        if (hit.page < first || hit.page > last) continue;
        const QRectF box = hitRect(hit);
        if (h == currentHit_) {
            painter.fillRect(box, kCurrentHitFill);
            painter.setPen(QPen(QColor(220, 80, 0), 2));
            painter.drawRect(box);
        } else {
            painter.fillRect(box, kHitFill);
        }
    }
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (fit_ != Fit::None)
        applyZoom(fitZoom(fit_));
    else
        updateScrollBars();
}

void PageView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // A mouse wheel notch is 120; touch pads send smaller parts that add up to it.
    wheelAngle_ += event->angleDelta().y();
    // Division rounds toward zero, so both directions keep their remainder: 150 gives 1 and leaves
    // 30, -150 gives -1 and leaves -30.
    const int steps = wheelAngle_ / 120;
    wheelAngle_ -= steps * 120;
    if (steps != 0) emit zoomStepRequested(steps);
    event->accept();
}

}  // namespace report

#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QPixmap>

#include <vector>

#include "reports/page_model.h"
#include "reports/preview_find.h"

namespace report {

// The pages of a document one under another, painted lazily: only pages that come into view are
// rendered, and each rendered page is kept as a picture for the current zoom, so paging and scrolling
// repaint from pictures and a zoom change renders only what is then visible. Search hits are drawn over
// the pictures, so moving between hits renders nothing.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Fit { None, Width, Page };

    explicit PageView(QWidget* parent = nullptr);

    // The document must outlive the view.
    void setDocument(const Document* doc);
    const Document* document() const { return doc_; }
    int pageCount() const;

    // 1.0 is 100 %: the page at its true size on this screen.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    // Keeps the page width (or the whole page) in the window, also when the window is resized later.
    void setFit(Fit fit);
    Fit fit() const { return fit_; }
    static double minZoom() { return 0.1; }
    static double maxZoom() { return 8.0; }

    // The page on screen (0-based): the one navigated to, or while scrolling the first page that fills
    // the upper quarter of the window.
    int currentPage() const { return current_; }
    void goToPage(int index);

    // Highlights every hit, `current` (an index into hits, or -1) more strongly, and brings it into view.
    void setHits(const std::vector<FindHit>& hits, int current);

    // How many page pictures have been rendered since the view was made; lazy painting keeps it small.
    int renderedCount() const { return rendered_; }
    // Pages whose pictures are kept for the current zoom.
    int cachedCount() const { return cache_.count(); }
    // Where a page sits in the scrolled content, in pixels.
    QRect pageRect(int index) const;

signals:
    void currentPageChanged(int index);
    void zoomChanged(double zoom);
    // Ctrl and the mouse wheel: +1 zooms in one step, -1 out.
    void zoomStepRequested(int steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double screenScale() const;  // device-independent pixels per report unit at 100 %
    QSize pageSize() const;
    double fitZoom(Fit fit) const;
    void applyZoom(double zoom);
    void updateScrollBars();
    void scrollToPageTop(int index);
    void setCurrent(int index);
    QPixmap pagePicture(int index);
    QRectF hitRect(const FindHit& hit) const;  // in content pixels

    const Document* doc_ = nullptr;
    double zoom_ = 1.0;
    Fit fit_ = Fit::None;
    int current_ = 0;
    bool navigating_ = false;  // scrolling on behalf of goToPage(), which sets the page itself
    int rendered_ = 0;
    int wheelAngle_ = 0;
    QCache<int, QPixmap> cache_;
    std::vector<FindHit> hits_;
    int currentHit_ = -1;
};

}  // namespace report

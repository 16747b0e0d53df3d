/*
 * Spreads table rows over pages and draws their frames, header bands and footers. blockHeight()
 * measures a RowBlock, paginate() deals the blocks out as PlacedRows, and the drawing helpers
 * append lines, fills and texts to a Page. The document's grid grows beside the pages:
 * addGridRow() hands out indexes in the order of its calls, so rows are to be added in the order
 * they stand on the sheet.
 */
#include "reports/sheet_layout.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace report {

std::optional<double> numberOf(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString periodText(const QDate& first, const QDate& last, const QString& separator) {
    auto date = [](const QDate& d) { return QStringLiteral("%1.%2.%3").arg(d.year()).arg(d.month()).arg(d.day()); };
    return date(first) + separator + date(last);
}

double blockHeight(const RowBlock& row) {
    double h = row.minHeight;
    for (const CellLines& c : row.cells) h = std::max(h, c.lines.size() * c.pitch + c.gapTop + c.gapBottom);
    return h;
}

namespace {

// Splits row into the lines that fit room and the rest. False when not one line fits.
bool splitRow(const RowBlock& row, double room, RowBlock& head, RowBlock& tail) {
    head = row;
    tail = row;
    // The minimum belongs to the whole row; kept in the tail, it could hold the tail above page
    // height however few lines were left.
    head.minHeight = 0;
    tail.minHeight = 0;
    bool any = false;
    for (size_t i = 0; i < row.cells.size(); ++i) {
        const CellLines& c = row.cells[i];
        // Each cell is cut on its own, so a short one may end in head and leave tail an empty
        // list. With room 35, no gaps and pitch 10, three lines fit; the 1e-9 keeps an exact fit
        // from being floored to one line less.
        const int fit = c.pitch > 0 ? int(std::floor((room - c.gapTop - c.gapBottom) / c.pitch + 1e-9)) : 0;
        const int take = std::clamp(fit, 0, int(c.lines.size()));
        if (take > 0) any = true;
        head.cells[i].lines = c.lines.mid(0, take);
        tail.cells[i].lines = c.lines.mid(take);
    }
    return any;
}

}  // namespace

std::vector<std::vector<PlacedRow>> paginate(const std::vector<RowBlock>& rows, double firstBody,
                                             double nextBody) {
    std::vector<std::vector<PlacedRow>> pages(1);
    double room = firstBody;
    for (int i = 0; i < int(rows.size()); ++i) {
        RowBlock block = rows[size_t(i)];
        double h = blockHeight(block);
        for (;;) {
            if (h <= room + 1e-6) {
                pages.back().push_back({i, block, h});
                room -= h;
                break;
            }
            RowBlock head, tail;
            // Say nextBody is 100 and 35 is left for a row of 20 lines of pitch 10 without gaps: 3
            // lines go here, 10 fill the next page, and the last 7, now 70 high, are placed whole
            // on the page after.
            if (h > nextBody && splitRow(block, room, head, tail)) {
                // Only a row taller than any page is split; its part here fills the page to its end.
                pages.back().push_back({i, head, room});
                block = tail;
                h = blockHeight(block);
            } else if (h > nextBody && pages.back().empty() && pages.size() > 1) {
                // Not one line fits even a whole page: place it as it is rather than loop for ever.
                pages.back().push_back({i, block, h});
                room = 0;
                break;
            }
            pages.emplace_back();
            room = nextBody;
        }
    }
    return pages;
}

void addFrame(Page& page, const QRectF& box) {
    page.lines.push_back({QLineF(box.topLeft(), box.topRight())});
    page.lines.push_back({QLineF(box.bottomLeft(), box.bottomRight())});
    page.lines.push_back({QLineF(box.topLeft(), box.bottomLeft())});
    page.lines.push_back({QLineF(box.topRight(), box.bottomRight())});
}

void addRowFrames(Page& page, double top, double height, const std::vector<double>& edges, bool skipTop) {
    if (edges.size() < 2) return;
    const double left = edges.front(), right = edges.back(), bottom = top + height;
    if (!skipTop) page.lines.push_back({QLineF(left, top, right, top)});
    page.lines.push_back({QLineF(left, bottom, right, bottom)});
    // One upright for each edge: three cells have four edges and take six lines with the top,
    // where three calls of addFrame() would draw twelve.
    for (double x : edges) page.lines.push_back({QLineF(x, top, x, bottom)});
}

std::vector<HeaderCell> headerCells(const QStringList& captions, const std::vector<double>& edges,
                                    const Font& font, const Gaps& gaps) {
    std::vector<HeaderCell> cells;
    for (int c = 0; c < int(captions.size()); ++c) {
        const double width = edges[size_t(c) + 1] - edges[size_t(c)];
        cells.push_back({c, width, captions[c], breakLines(captions[c], font, width - gaps.left - gaps.right)});
    }
    return cells;
}

void addHeaderRow(Page& page, double left, double top, double height, const std::vector<HeaderCell>& cells,
                  const Font& font, const Gaps& gaps, int gridRow) {
    const QColor fill(255, 211, 38);
    std::vector<double> edges{left};
    for (const HeaderCell& c : cells) edges.push_back(edges.back() + c.width);
    page.rects.push_back({QRectF(left, top, edges.back() - left, height), fill});
    for (size_t i = 0; i < cells.size(); ++i) {
        TextItem h = placeLines(QRectF(edges[i], top, cells[i].width, height), cells[i].lines, font,
                                Qt::AlignCenter, gaps);
        h.text = cells[i].text;
        h.row = gridRow;
        h.column = cells[i].column;
        h.framed = true;
        h.background = fill;
        page.texts.push_back(std::move(h));
    }
    addRowFrames(page, top, height, edges, false);
}

int addGridRow(Document& doc, double height) {
    doc.grid.rowHeights.push_back(height);
    return int(doc.grid.rowHeights.size()) - 1;
}

void addPageFooter(Document& doc, Page& page, double y, double footerTop, double band, TextItem footer) {
    // With y at 700 and footerTop at 760, an empty row 60 high comes first; a space of half a unit
    // or less adds none. The footer's index is taken after it, so this order must stay.
    if (footerTop - y > 0.5) addGridRow(doc, footerTop - y);
    footer.row = addGridRow(doc, band);
    page.texts.push_back(std::move(footer));
}

}  // namespace report

/*
 * Draws finished pages with a QPainter, in passes for fills, lines and texts, without changing the
 * layout. The caller scales the painter to report units first; the text pass then adds its own
 * scale, which is undone at the end together with pen and font.
 */
#include "reports/page_model.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>

#include "reports/text_layout.h"

namespace report {

namespace {

// The key uses the scaled size rounded to a whole pixel, and leaves out sheetFamily, so fonts
// differing only there share an entry. Use the reference before the next call, as an insertion may
// move entries.
const QFont& cachedFont(const Font& f) {
    // One per thread: the phone slips are drawn on several.
    thread_local QHash<QString, QFont> cache;
    const QString key = f.family + QLatin1Char('|') + QString::number(qRound(f.pixelSize * kTextScale)) +
                        (f.bold ? QLatin1String("|b") : QLatin1String("|r"));
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, drawingFont(f));
    return *it;
}

}  // namespace

void scaleToUnits(QPainter& painter, const QPaintDevice& device) {
    painter.scale(device.logicalDpiX() / kUnitsPerInch, device.logicalDpiY() / kUnitsPerInch);
}

void paintPage(QPainter& painter, const Page& page) {
    painter.save();
    for (const RectItem& r : page.rects)
        if (r.fill.isValid()) painter.fillRect(r.box, r.fill);

    QPen pen(Qt::black, 1);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    for (const LineItem& l : page.lines) {
        const Qt::PenStyle style = l.dashed ? Qt::DashLine : Qt::SolidLine;
        if (pen.color() != l.color || pen.widthF() != l.width || pen.style() != style) {
            pen.setColor(l.color);
            pen.setWidthF(l.width);
            // The style must be set before the pattern, since setting it afterwards would bring
            // back Qt's built-in dashes. Patterns count in pen widths: a width of 2 gives {3, 2},
            // again 6 and 4 units.
            pen.setStyle(style);
            // Dashes of 6 units with gaps of 4, whatever the line's width.
            if (l.dashed) pen.setDashPattern({6 / l.width, 4 / l.width});
            painter.setPen(pen);
        }
        painter.drawLine(l.line);
    }

    // Texts at ten times their size inside a 1/10 scale (see kTextScale); lines go exactly where the
    // layout put their baselines, never re-broken here.
    painter.scale(1 / kTextScale, 1 / kTextScale);
    const Font* current = nullptr;
    // Starts out invalid, so the first text replaces the pen left by the lines.
    QColor currentColor;
    for (const TextItem& t : page.texts) {
        if (t.lines.isEmpty()) continue;
        if (!current || current->family != t.font.family || current->pixelSize != t.font.pixelSize ||
            current->bold != t.font.bold) {
            painter.setFont(cachedFont(t.font));
            current = &t.font;
        }
        if (t.color != currentColor || painter.pen().widthF() != 1) {
            painter.setPen(QPen(t.color, 1));
            currentColor = t.color;
        }
        // Stored baselines are used only when there is one for each line; otherwise the box and
        // alignment place the text.
        if (t.baselines.size() == size_t(t.lines.size())) {
            for (int i = 0; i < t.lines.size(); ++i)
                painter.drawText(t.baselines[size_t(i)] * kTextScale, t.lines[i]);
        } else {
            const QRectF box(t.box.topLeft() * kTextScale, t.box.size() * kTextScale);
            painter.drawText(box, t.alignment, t.lines.join(QLatin1Char('\n')));
        }
    }
    painter.restore();
}

}  // namespace report

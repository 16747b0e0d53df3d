/*
 * Paints the toolbar icons with QPainter on a grid of 24 by 24 units. previewIcon prepares one
 * transparent pixmap per scale, scales the painter to match and calls draw, which picks the
 * picture by name and builds it from the shape helpers and a few direct strokes. Coordinates are
 * therefore grid units, not pixels. The helpers leave their pen and brush set on the painter, so
 * code that paints after one of them starts from those settings unless it sets its own.
 */
#include "reports/preview_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

const QColor kInk(55, 65, 80);
const QColor kBlue(30, 110, 200);
const QColor kPaper(250, 250, 250);

// A sheet of paper with a folded corner in the given rectangle.
void drawSheet(QPainter& p, const QRectF& r) {
    QPainterPath sheet;
    // The fold takes 30 % of the width on both axes, which makes the cut run at 45 degrees. For
    // the export sheet, 13 wide from (3.5, 2.5), it is 3.9, so the cut goes from (12.6, 2.5) to
    // (16.5, 6.4).
    const double fold = r.width() * 0.3;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// A magnifying glass with "+", "-" or, for any other text, an empty lens. The lens is centred on
// (9.5, 9.5), where the strokes of the plus cross; the horizontal stroke serves both signs.
void drawLens(QPainter& p, const QString& sign) {
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
    p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
    if (sign == QLatin1String("+") || sign == QLatin1String("-"))
        p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
    if (sign == QLatin1String("+")) p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
}

// A solid triangle pointing left or right, for the page navigator.
void drawTriangle(QPainter& p, double x, bool right) {
    // x is the left edge in both directions, so the tip lies at x + 10 when pointing right and at
    // x when pointing left.
    QPolygonF t;
    if (right)
        t << QPointF(x, 5) << QPointF(x + 10, 12) << QPointF(x, 19);
    else
        t << QPointF(x + 10, 5) << QPointF(x, 12) << QPointF(x + 10, 19);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(t);
}

// Spans the same height as the triangle, 5 to 19, so the two line up in the first and last icons.
void drawBar(QPainter& p, double x) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(x, 5, 2.5, 14));
}

void drawArrow(QPainter& p, QPointF from, QPointF to) {
    p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // d is the unit direction and n its perpendicular; each head stroke runs 4 units back and 3.5
    // to one side. From (10, 13) to (21.5, 13), d is (1, 0) and n is (0, 1), so the strokes end at
    // (17.5, 16.5) and (17.5, 9.5). The lower bound on the length keeps equal end points from
    // dividing by zero.
    const QPointF d = (to - from) / std::max(1e-9, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - d * 4 + n * 3.5);
    p.drawLine(to, to - d * 4 - n * 3.5);
}

// An unknown name matches no branch and leaves the pixmap transparent, so a misspelt name shows up
// as a blank icon rather than an error.
void draw(QPainter& p, const QString& which) {
    p.setRenderHint(QPainter::Antialiasing);
    if (which == QLatin1String("print")) {
        // Painted back to front: the body covers the lower edge of the upper paper, and the lower
        // paper then covers part of the body.
        p.setPen(QPen(kInk, 1.4));
        p.setBrush(kPaper);
        p.drawRect(QRectF(7, 2.5, 10, 7));
        p.setBrush(QColor(150, 160, 175));
        p.drawRoundedRect(QRectF(2.5, 9, 19, 9), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(7, 14, 10, 7.5));
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(9, 17), QPointF(15, 17));
        p.drawLine(QPointF(9, 19.3), QPointF(14, 19.3));
    } else if (which == QLatin1String("export")) {
        drawSheet(p, QRectF(3.5, 2.5, 13, 19));
        drawArrow(p, QPointF(10, 13), QPointF(21.5, 13));
    } else if (which == QLatin1String("pdf")) {
        drawSheet(p, QRectF(4, 2, 16, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        p.drawRect(QRectF(2, 12, 17, 7.5));
        QFont f;
        // A size in pixels follows the painter's scale like the shapes do, 7 on the small pixmap
        // and 14 on the large one; a point size would also depend on the screen's resolution.
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 12, 17, 7.5), Qt::AlignCenter, QStringLiteral("PDF"));
    } else if (which == QLatin1String("zoomIn")) {
        drawLens(p, QStringLiteral("+"));
    } else if (which == QLatin1String("zoomOut")) {
        drawLens(p, QStringLiteral("-"));
    } else if (which == QLatin1String("find")) {
        drawLens(p, QString());
    } else if (which == QLatin1String("fitWidth")) {
        drawSheet(p, QRectF(6, 2.5, 12, 19));
        // Both arrows start at the centre, so together they read as one double-headed arrow.
        drawArrow(p, QPointF(12, 12), QPointF(22, 12));
        drawArrow(p, QPointF(12, 12), QPointF(2, 12));
    } else if (which == QLatin1String("fitPage")) {
        drawSheet(p, QRectF(5, 2.5, 14, 19));
        p.setPen(QPen(kBlue, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(8, 7, 8, 11));
    } else if (which == QLatin1String("findNext") || which == QLatin1String("next")) {
        // Covers 8 to 18, the mirror image of the 6 to 16 used for the previous icon.
        drawTriangle(p, 8, true);
    } else if (which == QLatin1String("findPrev") || which == QLatin1String("prev")) {
        drawTriangle(p, 6, false);
    } else if (which == QLatin1String("first")) {
        // Mirrors the last icon about x = 12: the bar at 5 to 7.5 answers the one at 16.5 to 19.
        drawBar(p, 5);
        drawTriangle(p, 9, false);
    } else if (which == QLatin1String("last")) {
        drawTriangle(p, 5, true);
        drawBar(p, 16.5);
    } else if (which == QLatin1String("outline")) {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kPaper);
        // The tops fall at 2.5, 9.2 and 15.9, so the third box ends at 20.9, within the height of
        // the large page beside it.
        for (int i = 0; i < 3; ++i) p.drawRect(QRectF(2.5, 2.5 + i * 6.7, 6, 5));
        p.setBrush(QColor(220, 235, 250));
        p.drawRect(QRectF(11.5, 2.5, 10, 19));
    } else if (which == QLatin1String("pageSetup")) {
        drawSheet(p, QRectF(3, 2.5, 13, 19));
        p.setPen(QPen(kBlue, 1.2, Qt::DashLine));
        p.drawRect(QRectF(5.5, 6, 8, 13));
        p.setPen(QPen(kInk, 1.6));
        p.setBrush(QColor(240, 190, 60));
        p.drawEllipse(QRectF(13, 13, 9, 9));
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(16, 16, 3, 3));
    } else if (which == QLatin1String("tools")) {
        p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 19), QPointF(13.5, 10.5));
        p.setPen(QPen(kInk, 2));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 200 and sweeping 280 degrees leaves a gap between 120 and 200.
        p.drawArc(QRectF(11.5, 3, 10, 10), 200 * 16, 280 * 16);
    } else if (which == QLatin1String("fullScreen")) {
        p.setPen(QPen(kInk, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, 4.5, 18, 15));
        drawArrow(p, QPointF(12, 12), QPointF(18.5, 7));
        drawArrow(p, QPointF(12, 12), QPointF(5.5, 17));
    } else if (which == QLatin1String("close")) {
        p.setPen(QPen(QColor(190, 50, 50), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    }
}

}  // namespace

QIcon previewIcon(const QString& which) {
    QIcon icon;
    // Two sizes, 24 and 48 pixels, let QIcon choose the closer one for the screen instead of
    // enlarging the small one.
    for (const int scale : {1, 2}) {
        QPixmap pm(24 * scale, 24 * scale);
        // A new pixmap's content is undefined until it is filled.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.scale(scale, scale);
        draw(p, which);
        // Painting must end before the icon takes the pixmap.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

}  // namespace report

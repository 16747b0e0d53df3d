/*
 * Paints each picture with QPainter on a transparent pixmap from blank(), so a running
 * QGuiApplication is needed before a call. Shapes of variable size are given as fractions of the
 * width and height and scale with them, while pageButton() and topBar() use fixed pixel positions
 * on a canvas of fixed size. drawPerson() serves both person() and the top bar's fallback picture.
 */
#include "ui/icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace icons {

namespace {

// A new pixmap holds undefined pixels, so it is filled before anything is painted on it.
QPixmap blank(int w, int h) {
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

void drawPerson(QPainter& p, const QRectF& r, const QColor& colour) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), r.width() / 30.0));
    p.setBrush(colour);
    const double w = r.width(), h = r.height();
    p.drawEllipse(QRectF(r.left() + w * 0.33, r.top() + h * 0.06, w * 0.34, h * 0.34));
    QPainterPath body;
    // Both control points lie at 0.45 of the height and the ends at 0.96, so the curve peaks at
    // 0.25 * 0.96 + 0.75 * 0.45, about 0.58, clear of the head, which ends at 0.40.
    body.moveTo(r.left() + w * 0.12, r.bottom() - h * 0.04);
    body.cubicTo(r.left() + w * 0.12, r.top() + h * 0.45, r.right() - w * 0.12, r.top() + h * 0.45,
                 r.right() - w * 0.12, r.bottom() - h * 0.04);
    body.closeSubpath();
    p.drawPath(body);
}

}  // namespace

QColor personGreen() { return QColor(46, 160, 67); }
QColor personRed() { return QColor(214, 48, 49); }

QPixmap person(const QColor& colour, int size) {
    QPixmap pm = blank(size, size);
    QPainter p(&pm);
    // The margin leaves room for the outline: at size 45 the rectangle is 41 x 43 and the pen
    // about 1.4 wide.
    drawPerson(p, QRectF(2, 1, size - 4, size - 2), colour);
    return pm;
}

QPixmap pencil(int w, int h) {
    QPixmap pm = blank(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // With the origin in the middle, the pencil is drawn lying flat with its point to the left;
    // the turn of -45 degrees, counter-clockwise in Qt, brings the point to the lower left.
    p.translate(w / 2.0, h / 2.0);
    p.rotate(-45);
    // At 16 x 16, len is 14.4 and th is 4.48: the tip runs from -7.2 to -2.72 and the shaft from
    // there to 7.2.
    const double len = std::min(w, h) * 0.9, th = std::min(w, h) * 0.28;
    p.setPen(QPen(QColor(90, 70, 20), 1));
    p.setBrush(QColor(240, 190, 60));
    p.drawRect(QRectF(-len / 2 + th, -th / 2, len - th, th));
    QPolygonF tip;
    tip << QPointF(-len / 2, 0) << QPointF(-len / 2 + th, -th / 2) << QPointF(-len / 2 + th, th / 2);
    p.setBrush(QColor(60, 60, 60));
    p.drawPolygon(tip);
    return pm;
}

QPixmap arrow(int w, int h) {
    QPixmap pm = blank(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 110, 200));
    QPolygonF a;
    a << QPointF(w * 0.15, h * 0.35) << QPointF(w * 0.5, h * 0.35) << QPointF(w * 0.5, h * 0.12)
      << QPointF(w * 0.9, h * 0.5) << QPointF(w * 0.5, h * 0.88) << QPointF(w * 0.5, h * 0.65)
      << QPointF(w * 0.15, h * 0.65);
    p.drawPolygon(a);
    return pm;
}

QPixmap folder(const QColor& colour, int w, int h) {
    QPixmap pm = blank(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The folder keeps its proportions in a centred square: at 16 x 24 the side is 16 and y is 4.
    // arrow() stretches over the whole area instead.
    const double side = std::min(w, h);
    const double x = (w - side) / 2.0, y = (h - side) / 2.0;
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(colour);
    QPainterPath f;
    f.moveTo(x + side * 0.08, y + side * 0.22);
    f.lineTo(x + side * 0.42, y + side * 0.22);
    f.lineTo(x + side * 0.5, y + side * 0.32);
    f.lineTo(x + side * 0.92, y + side * 0.32);
    f.lineTo(x + side * 0.92, y + side * 0.85);
    f.lineTo(x + side * 0.08, y + side * 0.85);
    f.closeSubpath();
    p.drawPath(f);
    return pm;
}

QPixmap pageButton(const QString& label, int symbol) {
    QPixmap pm = blank(120, 50);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(46, 125, 200), QColor(46, 160, 67), QColor(220, 120, 30)};
    // Symbols repeat after three, so 4 looks the same as 1; symbol must not be negative, as %
    // keeps the sign.
    const QColor c = colours[symbol % 3];
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(6, 9, 32, 32), 6, 6);
    p.setPen(QPen(Qt::white, 2.4));
    p.setBrush(Qt::NoBrush);
    switch (symbol % 3) {
    case 0:  // roster: two heads
        p.drawEllipse(QRectF(12, 15, 9, 9));
        p.drawEllipse(QRectF(23, 15, 9, 9));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this is the upper half of the ellipse: the shoulders.
        p.drawArc(QRectF(10, 26, 24, 16), 0, 180 * 16);
        break;
    case 1:  // day sheet: lines on a page
        for (int i = 0; i < 3; ++i) p.drawLine(QPointF(13, 18 + i * 7), QPointF(31, 18 + i * 7));
        break;
    default:  // settlement: a coin
        p.drawEllipse(QRectF(13, 16, 18, 18));
        p.drawLine(QPointF(22, 19), QPointF(22, 31));
        break;
    }
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(40, 40, 40));
    p.drawText(QRectF(44, 0, 76, 50), Qt::AlignVCenter | Qt::AlignLeft, label);
    return pm;
}

QIcon topBar(const QString& which) {
    QPixmap pm = blank(24, 24);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    // Leaves the painter with a white pen, which the lines, arc and text drawn on the disc rely
    // on, so it has to run before them.
    auto disc = [&](const QColor& c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(1, 1, 22, 22));
        p.setPen(QPen(Qt::white, 2.2));
        p.setBrush(Qt::NoBrush);
    };
    if (which == QLatin1String("help")) {
        disc(QColor(46, 125, 200));
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
    } else if (which == QLatin1String("close")) {
        disc(QColor(200, 60, 60));
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
    } else if (which == QLatin1String("zip")) {
        disc(QColor(120, 90, 170));
        p.drawLine(QPointF(7, 8), QPointF(17, 8));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
        p.drawLine(QPointF(11, 16), QPointF(13, 16));
    } else if (which == QLatin1String("backup")) {
        disc(QColor(46, 160, 67));
        p.drawLine(QPointF(12, 6), QPointF(12, 16));
        p.drawLine(QPointF(8, 12), QPointF(12, 16));
        p.drawLine(QPointF(16, 12), QPointF(12, 16));
        p.drawLine(QPointF(7, 18), QPointF(17, 18));
    } else if (which == QLatin1String("restore")) {
        disc(QColor(220, 120, 30));
        // The arc runs from 30 to 300 degrees, leaving the right side open; the two lines form an
        // arrow head near its start.
        p.drawArc(QRectF(6, 6, 12, 12), 30 * 16, 270 * 16);
        p.drawLine(QPointF(17, 6), QPointF(17, 11));
        p.drawLine(QPointF(17, 11), QPointF(12, 11));
    } else if (which == QLatin1String("log")) {
        // A page of lines: the change log.
        disc(QColor(70, 90, 110));
        for (double y : {8.0, 12.0, 16.0}) p.drawLine(QPointF(7.5, y), QPointF(16.5, y));
    } else {
        // A name not matched above ends here and gets the blue person.
        drawPerson(p, QRectF(2, 1, 20, 22), QColor(46, 125, 200));
    }
    return QIcon(pm);
}

}  // namespace icons

#include "settle/settle_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/icons.h"

namespace settle_icons {

namespace {

QPixmap house(int w, int h) {
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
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

// The person picture is square; it stands centred in the taller row picture.
QPixmap centred(const QPixmap& square, int w, int h) {
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.drawPixmap((w - square.width()) / 2, (h - square.height()) / 2, square);
    return pm;
}

}  // namespace

QIcon treeIcon(int index) {
    switch (index) {
        case 0:
            return QIcon(icons::arrow(16, 24));
        case 1:
            return QIcon(house(16, 24));
        default:
            return QIcon(icons::folder(QColor(240, 190, 60), 16, 24));
    }
}

QIcon rowIcon(int index) {
    switch (index) {
        case 1:
            return QIcon(icons::pencil(16, 20));
        case 2:
            return QIcon(icons::arrow(16, 20));
        default:
            return QIcon(centred(icons::person(icons::personGreen(), 16), 16, 20));
    }
}

}  // namespace settle_icons

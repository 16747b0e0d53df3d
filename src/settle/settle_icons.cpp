#include "settle/settle_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/icons.h"

namespace settle_icons {

namespace {

// The person picture is square; it stands centred in the taller row picture.
QPixmap centred(const QPixmap& square, int w, int h) {
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.drawPixmap((w - square.width()) / 2, (h - square.height()) / 2, square);
    return pm;
}

}  // namespace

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

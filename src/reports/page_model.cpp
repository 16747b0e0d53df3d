#include "reports/page_model.h"

#include <QFont>
#include <QPainter>

namespace report {

void paintPage(QPainter& painter, const Page& page) {
    for (const RectItem& r : page.rects)
        if (r.fill.isValid()) painter.fillRect(r.box, r.fill);
    for (const LineItem& l : page.lines) {
        painter.setPen(QPen(l.color, l.width));
        painter.drawLine(l.line);
    }
    for (const TextItem& t : page.texts) {
        QFont font(t.font.family);
        font.setPixelSize(qRound(t.font.pixelSize));
        font.setBold(t.font.bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        painter.setFont(font);
        painter.setPen(t.color);
        painter.drawText(t.box, t.alignment, t.lines.join(QLatin1Char('\n')));
    }
}

}  // namespace report

// HTML: every page as one table of fixed column widths, built from the sheet's grid, printed one table
// per sheet of paper.
#include <QDir>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

#include "reports/text_layout.h"
#include "reports/writers.h"

namespace report {

namespace {

// Room the printed page keeps below the last row (report units).
constexpr double kPrintSlack = 8;

QString px(double units) {
    return QString::number(units, 'f', 2) + QStringLiteral("px");
}

QString cssColor(const QColor& c) {
    return c.name(QColor::HexRgb);
}

QString quotedFamilies(const Font& f) {
    QStringList names;
    if (!f.sheetFamily.isEmpty()) names << f.sheetFamily;
    names << f.family;
    for (QString& n : names) n = QLatin1Char('\'') + n.toHtmlEscaped() + QLatin1Char('\'');
    return names.join(QLatin1Char(','));
}

// The cell style of a text, as CSS declarations; equal styles share one class.
QString cellStyle(const TextItem& t, double lineHeight) {
    QString s = QStringLiteral("font-family:%1;font-size:%2;line-height:%3;")
                    .arg(quotedFamilies(t.font), px(t.font.pixelSize), px(lineHeight));
    if (t.font.bold) s += QStringLiteral("font-weight:bold;");
    if (t.color != Qt::black) s += QStringLiteral("color:%1;").arg(cssColor(t.color));
    s += QStringLiteral("text-align:%1;")
             .arg((t.alignment & Qt::AlignRight)     ? QStringLiteral("right")
                  : (t.alignment & Qt::AlignHCenter) ? QStringLiteral("center")
                                                     : QStringLiteral("left"));
    s += QStringLiteral("vertical-align:%1;")
             .arg((t.alignment & Qt::AlignBottom)    ? QStringLiteral("bottom")
                  : (t.alignment & Qt::AlignVCenter) ? QStringLiteral("middle")
                                                     : QStringLiteral("top"));
    if (t.background.isValid()) s += QStringLiteral("background-color:%1;").arg(cssColor(t.background));
    if (t.framed) s += QStringLiteral("border:1px solid #000;");
    if (t.cutBelow) s += QStringLiteral("border-bottom:1px dashed #000;");
    return s;
}

QString cellText(const TextItem& t) {
    const QString text = t.text.isEmpty() ? t.lines.join(QLatin1Char('\n')) : t.text;
    return withoutControls(text).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

}  // namespace

QString writeHtml(const Document& doc, const QString& path, const Progress& progress) {
    const Grid& grid = doc.grid;
    QHash<QString, int> classes;
    QString body;
    body.reserve(int(doc.pages.size()) * 40000);
    const int total = int(doc.pages.size());
    for (int p = 0; p < total; ++p) {
        const Page& page = doc.pages[size_t(p)];
        int r0 = INT_MAX, r1 = -1, c0 = INT_MAX, c1 = -1;
        for (const TextItem& t : page.texts) {
            if (t.row < 0 || t.column < 0) continue;
            r0 = std::min(r0, t.row);
            r1 = std::max(r1, t.row + t.rowSpan - 1);
            c0 = std::min(c0, t.column);
            c1 = std::max(c1, t.column + t.columnSpan - 1);
        }
        if (r1 < 0) continue;
        r1 = std::min(r1, int(grid.rowHeights.size()) - 1);
        c1 = std::min(c1, int(grid.columnWidths.size()) - 1);
        const int rows = r1 - r0 + 1, cols = c1 - c0 + 1;
        // Which text starts in each cell, and which cells a span already covers.
        std::vector<const TextItem*> start(size_t(rows * cols), nullptr);
        std::vector<bool> covered(size_t(rows * cols), false);
        for (const TextItem& t : page.texts) {
            if (t.row < r0 || t.column < c0 || t.row > r1 || t.column > c1) continue;
            const size_t at = size_t((t.row - r0) * cols + (t.column - c0));
            if (covered[at]) continue;
            start[at] = &t;
            for (int r = t.row; r < std::min(r1 + 1, t.row + t.rowSpan); ++r)
                for (int c = t.column; c < std::min(c1 + 1, t.column + t.columnSpan); ++c)
                    covered[size_t((r - r0) * cols + (c - c0))] = true;
        }
        double width = 0;
        for (int c = c0; c <= c1; ++c) width += grid.columnWidths[size_t(c)];
        // A text wider than the page's columns (the detail sheet's title over a narrow first page) gets a
        // last column that takes it to its full width, so that it is set on one line as on paper.
        double reach = width;
        for (const TextItem* t : start)
            if (t) reach = std::max(reach, t->box.right() - doc.margins.left());
        const double filler = reach - width > 0.5 ? reach - width : 0;
        std::vector<bool> fillerCovered(size_t(rows), false);
        body += QStringLiteral("<table style=\"width:%1\">\n<colgroup>").arg(px(width + filler));
        for (int c = c0; c <= c1; ++c)
            body += QStringLiteral("<col style=\"width:%1\">").arg(px(grid.columnWidths[size_t(c)]));
        if (filler > 0) body += QStringLiteral("<col style=\"width:%1\">").arg(px(filler));
        body += QStringLiteral("</colgroup>\n");
        for (int r = r0; r <= r1; ++r) {
            body += QStringLiteral("<tr style=\"height:%1\">").arg(px(grid.rowHeights[size_t(r)]));
            for (int c = c0; c <= c1; ++c) {
                const size_t at = size_t((r - r0) * cols + (c - c0));
                const TextItem* t = start[at];
                if (!t) {
                    if (!covered[at]) body += QStringLiteral("<td></td>");
                    continue;
                }
                const int rs = std::min(t->rowSpan, r1 - r + 1);
                // Lines as far apart as the layout set them, and never so far that the cell grows taller
                // than its rows (a title that reaches into the row below on paper): a taller row would
                // push the page's last row onto another sheet of paper.
                double spanned = 0;
                for (int k = r; k < r + rs; ++k) spanned += grid.rowHeights[size_t(k)];
                const int lineCount = std::max<int>(1, int(t->lines.size()));
                const double lineHeight =
                    std::floor(std::min(linePitch(t->font), spanned / lineCount) * 100) / 100;
                const QString style = cellStyle(*t, lineHeight);
                auto it = classes.constFind(style);
                if (it == classes.constEnd()) it = classes.insert(style, int(classes.size()));
                body += QStringLiteral("<td class=\"s%1\"").arg(*it);
                int cs = std::min(t->columnSpan, c1 - c + 1);
                if (filler > 0 && c + cs - 1 == c1 && t->box.right() - doc.margins.left() > width + 0.5) {
                    ++cs;
                    for (int k = 0; k < rs; ++k) fillerCovered[size_t(r - r0 + k)] = true;
                }
                if (rs > 1) body += QStringLiteral(" rowspan=\"%1\"").arg(rs);
                if (cs > 1) body += QStringLiteral(" colspan=\"%1\"").arg(cs);
                body += QLatin1Char('>') + cellText(*t) + QStringLiteral("</td>");
            }
            if (filler > 0 && !fillerCovered[size_t(r - r0)]) body += QStringLiteral("<td></td>");
            body += QStringLiteral("</tr>\n");
        }
        body += QStringLiteral("</table>\n");
        if (progress) progress(p + 1, total);
    }

    QString html;
    html.reserve(body.size() + 4096);
    html += QStringLiteral(
                "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n")
                .arg(withoutControls(doc.title).toHtmlEscaped());
    // Printed, each table is one sheet of the paper's size within the template's margins; the bottom
    // margin gives up a few units so that a browser rounding row heights up never pushes a page's last
    // row onto a paper of its own. On the screen the pages stand apart.
    const QMarginsF m = doc.margins;
    html += QStringLiteral("@page{size:%1 %2;margin:%3 %4 %5 %6;}\n")
                .arg(px(doc.paperSize.width()), px(doc.paperSize.height()), px(m.top()), px(m.right()),
                     px(std::max(0.0, m.bottom() - kPrintSlack)), px(m.left()));
    html += QStringLiteral(
        "body{margin:0;}\n"
        "@media screen{body{margin:8px;}table{margin:0 0 16px 0;}}\n"
        "table{table-layout:fixed;border-collapse:collapse;}\n"
        "table+table{break-before:page;page-break-before:always;}\n"
        "td{padding:0 2px;overflow:hidden;overflow-wrap:anywhere;}\n");
    QStringList styles(classes.size());
    for (auto it = classes.cbegin(); it != classes.cend(); ++it) styles[it.value()] = it.key();
    for (int i = 0; i < styles.size(); ++i) html += QStringLiteral(".s%1{%2}\n").arg(i).arg(styles[i]);
    html += QStringLiteral("</style>\n</head>\n<body>\n") + body + QStringLiteral("</body>\n</html>\n");

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString());
    file.write(html.toUtf8());
    if (!file.commit())
        return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}

}  // namespace report

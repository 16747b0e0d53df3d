/*
 * Builds an in-memory report of a chosen page count with predictable text, so a test can tell
 * which page it is looking at and where things landed. makeDocument lays out each page from top to
 * bottom and passes the strings through textAt, which bundles box, lines, font and alignment into
 * one item. The marker constants are shared with the print test, which compares them with
 * positions read back from the PDF.
 */
#pragma once

#include <QString>

#include <vector>

#include "reports/page_model.h"

// A synthetic A4 sheet: every page carries "PAGE-n" at kMarker (for reading printed pages back), a
// header band, twelve rows of workers "职工k" and a footer. Each entry of `rare` puts one row named
// "稀有Rare" on that page (0-based), so a page listed twice holds two hits.
inline constexpr double kMarkerLeft = 96, kMarkerTop = 60;

inline report::TextItem textAt(const QRectF& box, const QStringList& lines, const report::Font& font = {},
                               int alignment = Qt::AlignCenter) {
    report::TextItem t;
    t.box = box;
    t.lines = lines;
    t.font = font;
    t.alignment = alignment;
    return t;
}

inline report::Document makeDocument(int pages, const std::vector<int>& rare = {}) {
    using namespace report;
    Document doc;
    doc.title = QStringLiteral("测试工资发放表");
    doc.paperSize = QSizeF(mm(210), mm(297));
    doc.margins = QMarginsF(mm(15), mm(15), mm(15), mm(15));
    const double left = mm(15), width = mm(180);
    const Font song{QStringLiteral("Noto Serif CJK SC"), 13, false, {}};
    const Font arial{QStringLiteral("Liberation Sans"), 13, false, {}};
    // Runs on across pages, so names don't repeat: page 0 holds 职工1 to 职工12 and page 1 starts at
    // 职工13.
    int worker = 0;
    for (int p = 0; p < pages; ++p) {
        Page page;
        // Left alignment matters here: the print test expects the text to start at the box's left
        // edge, 96 units or 72 points from the paper's edge.
        page.texts.push_back(textAt(QRectF(kMarkerLeft, kMarkerTop, 200, 20),
                                    {QStringLiteral("PAGE-%1").arg(p + 1)}, arial,
                                    int(Qt::AlignLeft | Qt::AlignVCenter)));
        page.texts.push_back(
            textAt(QRectF(left, mm(22), width, 26), {QStringLiteral("2024.3.1——2024.3.31工资发放表")},
                   Font{QStringLiteral("Noto Sans CJK SC"), 24, false, {}}, int(Qt::AlignCenter)));
        page.rects.push_back({QRectF(left, mm(33), width, 26.46), QColor(255, 211, 38)});
        page.texts.push_back(
            textAt(QRectF(left, mm(33), width, 26.46), {QStringLiteral("姓名")}, song, int(Qt::AlignCenter)));
        double y = mm(33) + 26.46;
        int rareHere = 0;
        // Counts duplicates: {0, 0, 2} gives page 0 two hits and page 2 one. Entries matching no
        // page are ignored, and a page shows at most twelve.
        for (int r : rare) rareHere += r == p ? 1 : 0;
        for (int row = 0; row < 12; ++row, ++worker, y += 26.46) {
            if (worker % 2 == 1) page.rects.push_back({QRectF(left, y, width, 26.46), QColor(242, 242, 242)});
            page.lines.push_back({QLineF(left, y + 26.46, left + width, y + 26.46)});
            // Rare rows come first and still use up a worker number, so after two of them page 0
            // continues with 职工3.
            const QString name =
                row < rareHere ? QStringLiteral("稀有Rare") : QStringLiteral("职工%1").arg(worker + 1);
            page.texts.push_back(textAt(QRectF(left, y, 200, 26.46), {name}, song, int(Qt::AlignCenter)));
            TextItem amount = textAt(QRectF(left + 400, y, 120, 26.46), {QStringLiteral("1,234.50")}, arial,
                                     int(Qt::AlignRight | Qt::AlignVCenter));
            // Set apart from the text, since textAt fills in only the displayed string with its
            // thousands comma.
            amount.number = 1234.5;
            page.texts.push_back(amount);
        }
        page.texts.push_back(textAt(QRectF(mm(79), mm(297 - 15 - 5), mm(21), mm(5)),
                                    {QStringLiteral("第%1页").arg(p + 1)}, arial, int(Qt::AlignCenter)));
        doc.pages.push_back(std::move(page));
    }
    return doc;
}

/*
 * Builds a made-up document page by page, placing texts, rectangles and lines at absolute
 * positions, and supplies export menu entries to go with it. Cell values come from the row number
 * alone, so the same row count gives the same document on each run. One row counter runs on
 * through the pages, while the height y starts again at the top margin on each.
 */
#pragma once
// A made-up pay sheet in Chinese laid out by the sheet's template (15 mm margins, title band on page 1,
// header band, 7 mm rows, footer), for pictures and timings of the preview without a database.
// Row 401 is the worker "王小二", for a search far into the document.
#include <QLocale>

#include "reports/page_model.h"
#include "reports/preview.h"

namespace preview_sample {

using namespace report;

inline TextItem text(const QRectF& box, const QString& line, const Font& font, int alignment) {
    TextItem t;
    t.box = box;
    t.lines = {line};
    t.font = font;
    t.alignment = alignment;
    return t;
}

// Laid out by the pay sheet's template: 15 mm margins, title band on page 1, header band, 7 mm rows.
inline Document paySheet(int rowsWanted) {
    static const QStringList surnames =
        QString::fromUtf8("王李张刘陈杨赵黄周吴徐孙胡朱高林何郭马罗").split(QString(), Qt::SkipEmptyParts);
    static const QStringList given = QString::fromUtf8("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英")
                                         .split(QString(), Qt::SkipEmptyParts);
    static const QStringList jobs = {QStringLiteral("车工"), QStringLiteral("包装"), QStringLiteral("质检"),
                                     QStringLiteral("裁剪"), QString()};
    const Font song{QStringLiteral("Noto Serif CJK SC"), 13, false, {}};
    const Font hei{QStringLiteral("Noto Sans CJK SC"), 24, false, {}};
    const Font arial{QStringLiteral("Liberation Sans"), 13, false, {}};
    // Lengths are in 1/96 inch: the 180 mm between the margins come to about 680.32, a 7 mm row to
    // 26.46. bottom stops 22.68 (6 mm) above the lower margin, leaving room for the page number.
    const double left = mm(15), top = mm(15), width = 680.32, rowH = 26.46, bottom = mm(297 - 15) - 22.68;
    // Ten edges bound nine columns: column c runs from cols[c] to cols[c + 1]. The last edge must
    // equal width, or bands and grid would end apart.
    const double cols[] = {0, 52.91, 128.50, 264.57, 313.70, 396.85, 453.54, 510.24, 600.95, 680.32};
    const QStringList heads = {"序号", "姓名", "工种",     "工作量", "基本工资",
                               "奖励", "扣罚", "实发工资", "备注"};
    const QLocale zh(QLocale::Chinese, QLocale::China);

    Document doc;
    doc.title = QStringLiteral("2024.3.1——2024.3.31工资发放表");
    doc.paperSize = QSizeF(mm(210), mm(297));
    doc.margins = QMarginsF(mm(15), mm(15), mm(15), mm(15));
    int row = 0;
    // The second condition still gives one page, with title and header band, when no rows are
    // wanted.
    while (row < rowsWanted || doc.pages.empty()) {
        Page page;
        double y = top;
        if (doc.pages.empty()) {
            page.texts.push_back(text(QRectF(left + 552.81, y + 0.78, 120.94, 68.03), QString(), song,
                                      Qt::AlignLeft | Qt::AlignVCenter));
            page.texts.back().lines = {
                QStringLiteral("工量合计：3120.50"), QStringLiteral("基本合计：512340.00"),
                QStringLiteral("奖扣合计：1840.00"), QStringLiteral("实发合计：514180.00")};
            y += 75.59;
        }
        page.texts.push_back(
            text(QRectF(left + 15.12, y, 653.86, 26.46), doc.title, hei, Qt::AlignHCenter | Qt::AlignTop));
        page.texts.push_back(text(QRectF(left + 600.95, y + 22.68, 79.37, 18.90), QStringLiteral("2024/4/2"),
                                  song, Qt::AlignRight | Qt::AlignVCenter));
        // The band ends at 41.57 + 26.46 = 68.03, the step added to y below, so the first row
        // touches it.
        page.rects.push_back({QRectF(left, y + 41.57, width, rowH), QColor(255, 211, 38)});
        for (int c = 0; c < 9; ++c) {
            const QRectF cell(left + cols[c], y + 41.57, cols[c + 1] - cols[c], rowH);
            page.texts.push_back(text(cell, heads[c], song, Qt::AlignCenter));
            page.lines.push_back({QLineF(cell.topLeft(), cell.topRight())});
            page.lines.push_back({QLineF(cell.bottomLeft(), cell.bottomRight())});
            page.lines.push_back({QLineF(cell.topLeft(), cell.bottomLeft())});
            page.lines.push_back({QLineF(cell.topRight(), cell.bottomRight())});
        }
        y += 68.03;
        // A row is placed only if it fits whole above bottom: 31 rows on page 1, which gives 75.59
        // to the totals, and 34 on later pages. So 1200 rows take 1 + 35 = 36 pages.
        for (; row < rowsWanted && y + rowH <= bottom; ++row, y += rowH) {
            if (row % 2 == 1) page.rects.push_back({QRectF(left, y, width, rowH), QColor(242, 242, 242)});
            // The multiplier scatters the amounts between 3000 and 7000: row 1 gives 3000 + 3919 +
            // 0.5 = 6919.50.
            const double base = 3000 + (row * 7919 % 4000) + (row % 3) * 0.5;
            // The penalty is already negative, so the net pay is a plain sum: row 0 gets 3000 +
            // 100 - 30 = 3070.
            const double reward = row % 4 == 0 ? 100 : 0, penalty = row % 5 == 0 ? -30 : 0;
            // Neither 小 nor 二 is among the given names, so a search for this name has a single
            // hit, on page 12. Other rows divisible by 3 get a one-character given name.
            const QString name = row == 400
                                     ? QStringLiteral("王小二")
                                     : surnames[row % surnames.size()] + given[(row * 7) % given.size()] +
                                           (row % 3 ? given[(row * 3) % given.size()] : QString());
            const QStringList cells = {
                QString::number(row + 1),
                name,
                jobs[row % jobs.size()],
                row % 6 == 5 ? QString() : QString::number(20 + row % 17 + (row % 2) * 0.5),
                zh.toString(base, 'f', 2),
                reward ? zh.toString(reward, 'f', 2) : QString(),
                penalty ? zh.toString(penalty, 'f', 2) : QString(),
                zh.toString(base + reward + penalty, 'f', 2),
                QString()};
            for (int c = 0; c < 9; ++c) {
                const QRectF cell(left + cols[c], y, cols[c + 1] - cols[c], rowH);
                const bool number = c >= 3 && c <= 7;
                page.texts.push_back(text(cell.adjusted(3, 0, -3, 0), cells[c], number ? arial : song,
                                          number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter));
                // No top line is needed: the row above or the header band has drawn it.
                page.lines.push_back({QLineF(cell.bottomLeft(), cell.bottomRight())});
                page.lines.push_back({QLineF(cell.topLeft(), cell.bottomLeft())});
                page.lines.push_back({QLineF(cell.topRight(), cell.bottomRight())});
            }
        }
        // The page is not yet in doc.pages, hence the + 1.
        page.texts.push_back(text(QRectF(mm(15) + 298.58, bottom + 3.78, 79.37, 18.90),
                                  QStringLiteral("第%1页").arg(doc.pages.size() + 1), arial,
                                  Qt::AlignCenter));
        doc.pages.push_back(std::move(page));
    }
    return doc;
}

inline std::vector<ExportFormat> formats() {
    // Writes no file and returns an empty string; the entries only have to fill the export menu.
    auto none = [](const Document&, const QString&, const ExportFormat::Progress&) { return QString(); };
    return {{QStringLiteral("电子表格"),
             QStringLiteral("Excel 工作簿 (*.xlsx)"),
             QStringLiteral("xlsx"),
             none,
             {}},
            {QStringLiteral("HTML"), QStringLiteral("网页 (*.html)"), QStringLiteral("html"), none, {}},
            {QStringLiteral("JPEG"), QStringLiteral("JPEG 图片 (*.jpg)"), QStringLiteral("jpg"), none, {}},
            {QStringLiteral("PDF"), QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"), none, {}}};
}

}  // namespace preview_sample

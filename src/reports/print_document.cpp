/*
 * Prints a document on a QPrinter: one function sets up the paper, one turns the printer's chosen
 * range into page indexes, and one paints those pages. Page indexes count from 0, while the
 * printer's ranges count from 1. paintPage() draws in report units, and the painter's transform
 * maps these to printer dots.
 */
#include "reports/print_document.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace report {

void preparePrinter(QPrinter& printer, const Document& doc) {
    const QSizeF paper = doc.paperSize;
    if (!paper.isEmpty()) {
        const double mmPerUnit = 25.4 / kUnitsPerInch;
        // QPageSize is given upright and the orientation separately, so a sheet 297 by 210 mm
        // becomes 210 by 297 with Landscape.
        const QSizeF portrait(std::min(paper.width(), paper.height()) * mmPerUnit,
                              std::max(paper.width(), paper.height()) * mmPerUnit);
        printer.setPageSize(QPageSize(portrait, QPageSize::Millimeter));
        printer.setPageOrientation(paper.width() > paper.height() ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    }
    printer.setFullPage(true);
    printer.setCopyCount(1);
    if (!doc.title.isEmpty()) printer.setDocName(doc.title);
}

std::vector<int> pagesToPrint(const QPrinter& printer, int pageCount, int currentPage) {
    std::vector<int> pages;
    switch (printer.printRange()) {
        case QPrinter::CurrentPage:
            if (currentPage >= 0 && currentPage < pageCount) pages.push_back(currentPage);
            return pages;
        case QPrinter::PageRange: {
            const QPageRanges ranges = printer.pageRanges();
            if (ranges.isEmpty()) break;  // a range with nothing typed prints everything, as the dialog shows
            // The ranges count from 1: a typed 2-3 gives the indexes 1 and 2.
            for (int p = 0; p < pageCount; ++p)
                if (ranges.contains(p + 1)) pages.push_back(p);
            return pages;
        }
        case QPrinter::AllPages:
        case QPrinter::Selection:  // never offered: the preview has no selection
            break;
    }
    for (int p = 0; p < pageCount; ++p) pages.push_back(p);
    return pages;
}

QString printDocument(QPrinter& printer, const Document& doc, const std::vector<int>& pages,
                      const std::function<void(int, int)>& progress) {
    if (pages.empty()) return QStringLiteral("所选范围内没有可打印的页。");
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) return QStringLiteral("无法开始打印，请检查打印机。");
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    // The sheet in report units, and how much of it fits on the paper now in the printer.
    const QRectF paper = printer.pageLayout().fullRectPoints();
    const double paperW = paper.width() * kUnitsPerInch / 72.0,
                 paperH = paper.height() * kUnitsPerInch / 72.0;
    double fit = 1.0, shiftX = 0.0;
    if (!doc.paperSize.isEmpty()) {
        // The 1.0 keeps a page from being enlarged. A sheet 800 by 1000 on paper 1000 by 700 gets
        // min(1, 1.25, 0.7) = 0.7, so it is 560 wide and shiftX becomes (1000 - 560) / 2 = 220.
        fit = std::min({1.0, paperW / doc.paperSize.width(), paperH / doc.paperSize.height()});
        if (fit > 0.995) fit = 1.0;  // the same paper measured in whole points
        shiftX = std::max(0.0, (paperW - doc.paperSize.width() * fit) / 2.0);
    }
    const double sx = printer.logicalDpiX() / kUnitsPerInch, sy = printer.logicalDpiY() / kUnitsPerInch;

    const int total = static_cast<int>(pages.size());
    for (int n = 0; n < total; ++n) {
        const int index = pages[static_cast<size_t>(n)];
        if (index < 0 || index >= static_cast<int>(doc.pages.size())) continue;
        if (n > 0 && !printer.newPage()) {
            painter.end();
            return QStringLiteral("打印第 %1 页时出错。").arg(index + 1);
        }
        // The order matters: shiftX is in unshrunk report units, so the shift comes before the fit
        // scale. Saving and restoring keeps one page's scales from multiplying into the next.
        painter.save();
        painter.scale(sx, sy);
        painter.translate(shiftX, 0);
        painter.scale(fit, fit);
        paintPage(painter, doc.pages[static_cast<size_t>(index)]);
        painter.restore();
        if (progress) progress(n + 1, total);
    }
    // Ending the painter finishes the job, so a printer error can first show here, after the last
    // page was drawn.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return QStringLiteral("打印没有完成，打印机报告了错误。");
    return {};
}

}  // namespace report

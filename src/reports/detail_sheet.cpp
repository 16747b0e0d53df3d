/*
 * Turns rows of cell texts into a Document whose pages hold placed items and whose grid describes
 * the same table for the spreadsheet and HTML writers. The detail sheet only prepares its texts
 * and the range of number columns; the layout is shared by any table of this kind. It runs in a
 * fixed order, since each step needs the one before: column widths, then broken lines and row
 * heights, then the split of rows down and columns across. Pages and grid are filled in the same
 * loop, so a change to a height or row on one side must be matched on the other.
 */
#include "reports/detail_sheet.h"


#include <algorithm>
#include <cmath>

#include "reports/sheet_layout.h"
#include "reports/text_layout.h"
#include "core/texts.h"

namespace report {

using namespace detailsheet;

namespace {

const Gaps kCellGaps{kGap, kGap, kGap, kGap};
const Gaps kMemoGaps{2, 1, 2, 1};

// Columns side by side that fit the printable width; a column wider than the page gets a page alone.
std::vector<std::vector<int>> columnGroups(const std::vector<double>& widths) {
    // Columns are taken greedily from left to right and keep their order. Starting with one empty
    // group and testing for emptiness puts an oversized column into the group at hand instead of
    // leaving a blank page before it. Widths of 300, 300 and 100 give {0, 1} and {2}, since 700
    // exceeds 642.52; the 1e-6 keeps rounding in the sum from splitting an exact fit.
    std::vector<std::vector<int>> groups(1);
    double used = 0;
    for (int c = 0; c < int(widths.size()); ++c) {
        if (!groups.back().empty() && used + widths[size_t(c)] > kPrintableWidth + 1e-6) {
            groups.emplace_back();
            used = 0;
        }
        groups.back().push_back(c);
        used += widths[size_t(c)];
    }
    return groups;
}

}  // namespace

QString detailSheetTitle(const QDate& first, const QDate& last, const QString& workerName) {
    return periodText(first, last) + withoutControls(workerName) + QStringLiteral("明细表");
}

QStringList detailHeaders(bool withAdvances) {
    QStringList headers = {QStringLiteral("\u3000日 \u3000期\u3000"),
                           QStringLiteral("\u3000\u3000类\u3000\u3000型\u3000\u3000"),
                           QStringLiteral("\u3000工作量\u3000"), QStringLiteral("\u3000金额\u3000")};
    if (withAdvances) headers << QStringLiteral("\u3000借支\u3000");
    return headers << QStringLiteral(
               "\u3000\u3000\u3000\u3000\u3000说\u3000\u3000明\u3000\u3000\u3000\u3000\u3000");
}

Document buildDetailSheet(const DetailSheetData& data) {
    // Decided once for the whole sheet, because the headers, the cells of each row and the last
    // number column must agree: column 2 is the workload, 3 the amount and 4 the advance when
    // there is one.
    const bool withAdvances = settle::anyAdvance(data.rows);
    std::vector<QStringList> texts;
    texts.reserve(size_t(data.rows.size()));
    for (const settle::DetailRow& r : data.rows) texts.push_back(QStringList{r.dateText()} + r.cells(withAdvances));
    // Workload, amount and advance stay numbers in a spreadsheet; the paper shows the text.
    return buildTableSheet({detailSheetTitle(data.first, data.last, data.workerName), QStringLiteral("明细表"),
                            data.built, detailHeaders(withAdvances), std::move(texts), 2,
                            withAdvances ? 4 : 3});
}

// Each row must hold at least as many texts as there are headers, because cells are read by header
// index. The rows are cleaned in place, which changes only this function's own copy.
Document buildTableSheet(TableSheetData data) {
    Document doc;
    doc.title = data.title;
    doc.sheetName = data.sheetName;
    doc.paperSize = QSizeF(mm(210), mm(297));
    // The left margin serves on the right as well: 793.70 - 2 * 75.59 leaves the 642.52 of
    // kPrintableWidth.
    doc.margins = QMarginsF(kMarginLeft, kMarginTop, kMarginLeft, kMarginTop);
    doc.grid.printAcross = true;

    const double left = kMarginLeft, top = kMarginTop;
    const double footerTop = doc.paperSize.height() - kMarginTop - kFooterBand;
    const Font cellFont = songti(16);
    const double pitch = linePitch(cellFont);

    // The texts of every row, literally as the list shows them.
    std::vector<QStringList>& texts = data.rows;
    // Done before measuring, so that the widths, the broken lines and the full text given to the
    // writers come from the same string.
    for (QStringList& row : texts)
        for (QString& t : row) t = withoutControls(t);
    const QStringList& headers = data.headers;
    const int columnCount = int(headers.size());
    const int firstNumberColumn = data.firstNumberColumn, lastNumberColumn = data.lastNumberColumn;

    // Each column as wide as its widest line plus the gaps, at most kMaxColumnWidth. Every text is
    // measured once; the widths say which texts need breaking at all.
    auto measure = [&](const QString& t) {
        if (t.isEmpty()) return 0.0;
        if (!t.contains(QLatin1Char('\n'))) return textWidth(t, cellFont);
        double w = 0;
        for (const QString& line : t.split(QLatin1Char('\n'))) w = std::max(w, textWidth(line, cellFont));
        return w;
    };
    // One flat array, row after row: the width of row i, column c is at i * columnCount + c.
    // blockOf depends on this order when it is handed a pointer to a row's first entry; header
    // widths are not stored here.
    std::vector<double> measured;
    measured.reserve(texts.size() * columnCount);
    std::vector<double> widths(columnCount, 0);
    if (!texts.empty()) {
        for (int c = 0; c < columnCount; ++c) widths[size_t(c)] = measure(headers[c]);
        for (const QStringList& row : texts)
            for (int c = 0; c < columnCount; ++c) {
                measured.push_back(measure(row[c]));
                widths[size_t(c)] = std::max(widths[size_t(c)], measured.back());
            }
        // A widest line of 100 makes a column of 106. One of 520 is capped at 500, which leaves
        // 494 inside the gaps, so that text has to be broken. The cap lies below the printable
        // width, so a single column fits on a page.
        for (double& w : widths) w = std::min(w + 2 * kGap, kMaxColumnWidth);
    }

    // A null rowWidths, as for the headers, sends every text through breakLines; otherwise a
    // single line that fits is taken as it is.
    auto blockOf = [&](const QStringList& row, const double* rowWidths) {
        RowBlock b;
        b.minHeight = kCellHeight;
        for (int c = 0; c < columnCount; ++c) {
            const QString& t = row[c];
            const double inner = widths[size_t(c)] - 2 * kGap;
            QStringList lines;
            if (rowWidths && !t.isEmpty() && rowWidths[c] <= inner && !t.contains(QLatin1Char('\n')))
                lines << t;
            else
                lines = breakLines(t, cellFont, inner);
            b.cells.push_back({lines, pitch, kGap, kGap});
        }
        return b;
    };
    const RowBlock headerBlock = blockOf(headers, nullptr);
    // Without rows no header row is drawn, so it must not take height from the page.
    const double headerHeight = texts.empty() ? 0 : blockHeight(headerBlock);
    std::vector<RowBlock> blocks;
    blocks.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) blocks.push_back(blockOf(texts[i], &measured[i * columnCount]));

    const double firstTableTop = top + kTableTop, nextTableTop = top + kHeaderBand;
    // The first page has less room because its table starts lower: 850.03 units against 925.69 on
    // later pages, before the header row is taken off.
    const auto chunks =
        paginate(blocks, footerTop - firstTableTop - headerHeight, footerTop - nextTableTop - headerHeight);
    // Without rows there is one group with no columns, so a chunk still gets its page with date
    // and page number, and the grid gets one column of full width to hold them.
    const auto groups = texts.empty() ? std::vector<std::vector<int>>{{}} : columnGroups(widths);
    if (!texts.empty()) {
        doc.grid.columnWidths = widths;
        for (size_t g = 1; g < groups.size(); ++g) doc.grid.columnBreaks.push_back(groups[g].front());
    } else {
        doc.grid.columnWidths = {kPrintableWidth};
    }

    const QString dateText = texts::shortDate(data.built);
    const int groupCount = int(groups.size());
    for (size_t chunk = 0; chunk < chunks.size(); ++chunk) {
        // Grid rows shared by the pages across: the header band, the header row, the body, the footer.
        const int bandFirstRow = int(doc.grid.rowHeights.size());
        if (chunk > 0) doc.grid.rowBreaks.push_back(bandFirstRow);
        const int titleRow = addGridRow(doc, 37.80);
        const int dateRow = addGridRow(doc, 18.90);
        const double tableTop = chunk == 0 ? firstTableTop : nextTableTop;
        // The two rows above add up to 56.70. On the first page the table starts at 132.64, so a
        // spacer of 75.94 is added; on later ones it starts at 56.98, and the remaining 0.28 is
        // too little for a row of its own.
        if (tableTop - (top + 56.70) > 0.5) addGridRow(doc, tableTop - (top + 56.70));
        const int headerRow = texts.empty() ? -1 : addGridRow(doc, headerHeight);
        std::vector<int> bodyRows;
        double bodyBottom = tableTop + headerHeight;
        for (const PlacedRow& placed : chunks[chunk]) {
            bodyRows.push_back(addGridRow(doc, placed.height));
            bodyBottom += placed.height;
        }
        // Fills the space under a short body, so that the footer's grid row begins where the
        // footer is printed.
        if (footerTop - bodyBottom > 0.5) addGridRow(doc, footerTop - bodyBottom);
        const int footerRow = addGridRow(doc, kFooterBand);

        for (int g = 0; g < groupCount; ++g) {
            const std::vector<int>& columns = groups[size_t(g)];
            const int firstColumn = columns.empty() ? 0 : columns.front();
            const int span = columns.empty() ? 1 : int(columns.size());
            // Counts across before down, in step with printAcross: with two groups, the first page
            // of the second chunk is number 3.
            const int pageNumber = int(chunk) * groupCount + g + 1;
            Page page;

            if (chunk == 0 && g == 0) {
                TextItem title = placeText(QRectF(left, top + 14.68, kPrintableWidth, 30.24), doc.title,
                                           heiti(24), Qt::AlignCenter, kMemoGaps);
                title.row = titleRow;
                title.column = firstColumn;
                title.columnSpan = span;
                page.texts.push_back(std::move(title));
            }
            TextItem date = placeText(QRectF(left + 551.81, top + 37.80, 79.37, 18.90), dateText, arial(13),
                                      Qt::AlignRight | Qt::AlignTop, kMemoGaps, false);
            date.row = dateRow;
            date.column = firstColumn + span - 1;
            page.texts.push_back(std::move(date));

            if (!texts.empty()) {
                // Holds one entry more than there are columns, and restarts at the left margin for
                // each group: edges[i] is the left side of the group's i-th column, not of sheet
                // column i.
                std::vector<double> edges{left};
                for (int c : columns) edges.push_back(edges.back() + widths[size_t(c)]);
                std::vector<HeaderCell> headerCells;
                for (int c : columns)
                    headerCells.push_back(
                        {c, widths[size_t(c)], headers[c], headerBlock.cells[size_t(c)].lines});
                addHeaderRow(page, left, tableTop, headerHeight, headerCells, cellFont, kCellGaps, headerRow);

                double y = tableTop + headerHeight;
                for (size_t k = 0; k < chunks[chunk].size(); ++k) {
                    const PlacedRow& placed = chunks[chunk][k];
                    const RowBlock& whole = blocks[size_t(placed.index)];
                    for (size_t i = 0; i < columns.size(); ++i) {
                        const int c = columns[i];
                        const QStringList& lines = placed.block.cells[size_t(c)].lines;
                        TextItem t = placeLines(QRectF(edges[i], y, widths[size_t(c)], placed.height), lines,
                                                cellFont, Qt::AlignLeft | Qt::AlignVCenter, kCellGaps);
                        const QString& full = texts[size_t(placed.index)][c];
                        // A row split between pages carries only part of its lines in each piece.
                        // Only a cell with all its lines in this piece gets the full text and the
                        // number; a cell of five lines split into three and two gets neither, so
                        // its whole text is not repeated on both pages.
                        if (lines.size() == whole.cells[size_t(c)].lines.size()) {
                            t.text = full;
                            // The default range of 0 to -1 matches no column, which leaves a table
                            // without numbers.
                            if (c >= firstNumberColumn && c <= lastNumberColumn) t.number = numberOf(full);
                        }
                        t.row = bodyRows[k];
                        t.column = c;
                        t.framed = true;
                        page.texts.push_back(std::move(t));
                    }
                    addRowFrames(page, y, placed.height, edges, true);
                    y += placed.height;
                }
            }

            TextItem footer =
                placeText(QRectF(left + 279.69, footerTop + 4.00, 86.93, 18.90), QString::number(pageNumber),
                          arial(13), Qt::AlignHCenter | Qt::AlignTop, kMemoGaps, false);
            footer.row = footerRow;
            footer.column = firstColumn;
            footer.columnSpan = span;
            page.texts.push_back(std::move(footer));
            doc.pages.push_back(std::move(page));
        }
    }
    return doc;
}

}  // namespace report

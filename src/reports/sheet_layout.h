#pragma once

#include <QDate>
#include <QStringList>

#include <optional>
#include <vector>

#include "reports/page_model.h"
#include "reports/text_layout.h"

// What the two sheets share when they lay out a table: rows that grow with wrapped text and split at
// line boundaries when a single row is taller than a whole page, page breaks, frames and the grid.
namespace report {

// "Y.M.D——Y.M.D": numbers without leading zeros, two em dashes (or the given separator) between the dates.
QString periodText(const QDate& first, const QDate& last, const QString& separator = QStringLiteral("——"));

// A text of the lists read as a number: plain decimal notation only (what the lists write); anything
// else, and an empty text, is none.
std::optional<double> numberOf(const QString& text);

// One cell's broken text, and what its box needs around the lines.
struct CellLines {
    QStringList lines;
    double pitch = 0;
    double gapTop = 0, gapBottom = 0;
};

// One table row before it is placed: the cells' lines and the least height of the row.
struct RowBlock {
    std::vector<CellLines> cells;
    double minHeight = 0;
};
double blockHeight(const RowBlock& row);

// A row, or a part of a row split at a page break, as it lands on a page.
struct PlacedRow {
    int index = 0;  // the row of the data it comes from
    RowBlock block;
    double height = 0;
};

// Pages of rows: each page takes the rows that fit its body (firstBody on the first page, nextBody on the
// others) in order. A row moves whole to the next page, unless it is taller than a whole page, when it
// is split at line boundaries. There is always at least one page, empty when there are no rows.
std::vector<std::vector<PlacedRow>> paginate(const std::vector<RowBlock>& rows, double firstBody,
                                             double nextBody);

// A box framed on all four sides, as four lines.
void addFrame(Page& page, const QRectF& box);
// The frames of cells laid edge to edge across a row, without drawing the shared edges twice: the top
// is left out when skipTop says the row above already drew it.
void addRowFrames(Page& page, double top, double height, const std::vector<double>& edges, bool skipTop);

// One cell of a table's header row: its grid column, its width, its whole text and its lines as broken
// for that width.
struct HeaderCell {
    int column = 0;
    double width = 0;
    QString text;
    QStringList lines;
};

// The header cells of a table whose columns run between edges (one more than the captions), each
// caption broken for its column's width within gaps.
std::vector<HeaderCell> headerCells(const QStringList& captions, const std::vector<double>& edges,
                                    const Font& font, const Gaps& gaps);

// A table's header row, its cells side by side from left at top: the orange band, each cell's lines
// centred, framed and carrying the fill for the writers, and the row's frames. The cells fill gridRow.
void addHeaderRow(Page& page, double left, double top, double height, const std::vector<HeaderCell>& cells,
                  const Font& font, const Gaps& gaps, int gridRow);

// Adds a row to the document's grid and gives its index.
int addGridRow(Document& doc, double height);

// Closes a page of a sheet with its footer in a band of its own at footerTop. The space from y down to it
// is an empty grid row, so that a spreadsheet's page is as long as the paper's.
void addPageFooter(Document& doc, Page& page, double y, double footerTop, double band, TextItem footer);

}  // namespace report

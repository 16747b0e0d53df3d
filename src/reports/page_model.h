#pragma once

#include <QColor>
#include <QLineF>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

// A printed sheet laid out once into pages of positioned items. Every length is in report units of
// 1/96 inch, measured from the top left corner of the paper. The preview, the printer, PDF and JPEG all
// draw a page with paintPage(); nothing is laid out again at paint time.
namespace report {

inline constexpr double kUnitsPerInch = 96.0;
inline constexpr double mm(double millimetres) {
    return millimetres * kUnitsPerInch / 25.4;
}

struct Font {
    QString family;         // the family actually drawn (宋体 is already Noto Serif CJK SC here)
    double pixelSize = 13;  // character height in report units
    bool bold = false;
    QString sheetFamily;  // the family the template names (宋体, 黑体, Arial), for spreadsheets
};

// A text box with its lines already broken. For the spreadsheet and HTML writers a box also says which
// cell of the sheet's grid it fills, the number it shows, and the cell's fill and frame.
struct TextItem {
    QRectF box;
    QStringList lines;
    Font font;
    int alignment = 0;  // Qt::Alignment flags
    QColor color = Qt::black;
    std::optional<double> number;  // the value behind an amount, for writers that keep numbers
    QString numberFormat;          // spreadsheet number format of that value, e.g. "#,##0.00"
    int row = -1;                  // grid cell (see Grid), -1 when the text is in no grid cell
    int column = -1;
    // Added by the layout; items built by hand may leave them at their defaults.
    QString text;                    // the whole text before breaking, for the writers; empty: lines joined
    std::vector<QPointF> baselines;  // where each line starts on its baseline; empty: placed by alignment
    int rowSpan = 1;
    int columnSpan = 1;
    QColor background;  // the cell's fill as the writers show it (the painter draws the page's rects)
    bool framed = false;
    bool cutBelow = false;  // the writers draw a dashed rule along the cell's bottom: paper is cut there
};

struct RectItem {
    QRectF box;
    QColor fill;  // invalid: no fill
};

struct LineItem {
    QLineF line;
    QColor color = Qt::black;
    double width = 1;
    bool dashed = false;  // a line to cut along
};

// Drawn in this order: fills, then lines, then texts.
struct Page {
    std::vector<RectItem> rects;
    std::vector<LineItem> lines;
    std::vector<TextItem> texts;
};

// The sheet as rows and columns, for the writers that are not paged on paper (spreadsheet, HTML). The
// pages follow each other down the rows; a text names its cell by TextItem::row and column.
struct Grid {
    std::vector<double> columnWidths;  // report units
    std::vector<double> rowHeights;    // report units, all pages one after the other
    std::vector<int> rowBreaks;        // first row of every page band after the first
    std::vector<int> columnBreaks;     // first column of every further page across
    bool printAcross = false;          // page order: across first, then down
};

struct Document {
    QString title;      // names the preview window and default export file names
    QSizeF paperSize;   // A4 portrait: mm(210) x mm(297)
    QMarginsF margins;  // the template's margins
    std::vector<Page> pages;
    Grid grid;
    QString sheetName;  // the spreadsheet's worksheet
};

// Draws one page. The painter's coordinates must be report units (scale it by device dpi / 96 first).
void paintPage(QPainter& painter, const Page& page);

// Scales the painter from the device's own coordinates to report units (X and Y apart).
void scaleToUnits(QPainter& painter, const QPaintDevice& device);

}  // namespace report

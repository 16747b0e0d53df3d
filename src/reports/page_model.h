#pragma once

#include <QColor>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QPainter;

// A printed sheet laid out once into pages of positioned items. Every length is in report units of
// 1/96 inch, measured from the top left corner of the paper. The preview, the printer, PDF and JPEG all
// draw a page with paintPage(); nothing is laid out again at paint time.
namespace report {

inline constexpr double kUnitsPerInch = 96.0;
inline constexpr double mm(double millimetres) { return millimetres * kUnitsPerInch / 25.4; }

struct Font {
    QString family;          // the family actually drawn (宋体 is already Noto Serif CJK SC here)
    double pixelSize = 13;   // character height in report units
    bool bold = false;
};

// A text box with its lines already broken. For the spreadsheet and HTML writers a box may carry the
// number it shows, and where it sits in the sheet's grid.
struct TextItem {
    QRectF box;
    QStringList lines;
    Font font;
    int alignment = 0;  // Qt::Alignment flags
    QColor color = Qt::black;
    std::optional<double> number;  // the value behind an amount, for writers that keep numbers
    QString numberFormat;          // spreadsheet number format of that value, e.g. "#,##0.00"
    int row = -1;                  // grid cell of a table text, -1 when it is no table cell
    int column = -1;
};

struct RectItem {
    QRectF box;
    QColor fill;  // invalid: no fill
};

struct LineItem {
    QLineF line;
    QColor color = Qt::black;
    double width = 1;
};

// Drawn in this order: fills, then lines, then texts.
struct Page {
    std::vector<RectItem> rects;
    std::vector<LineItem> lines;
    std::vector<TextItem> texts;
};

struct Document {
    QString title;             // names the preview window and default export file names
    QSizeF paperSize;          // A4 portrait: mm(210) x mm(297)
    QMarginsF margins;         // the template's margins
    std::vector<Page> pages;
};

// Draws one page. The painter's coordinates must be report units (scale it by device dpi / 96 first).
void paintPage(QPainter& painter, const Page& page);

}  // namespace report

#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

#include "reports/page_model.h"

// Measuring and breaking texts with exactly the fonts the painter draws with, so that a page laid out
// once looks the same on the screen, on paper, in a PDF and in a picture.
namespace report {

// Text is drawn and measured at ten times its size inside a 1/10 scale: QFont takes whole pixel sizes
// only, and 21.33 px rounded to 21 would make every line 1.6 % short.
inline constexpr double kTextScale = 10.0;

// The template's fonts as drawn here: 宋体 is Noto Serif CJK SC, 黑体 Noto Sans CJK SC and Arial Liberation
// Sans (same metrics as Arial). Sizes are character heights in report units.
Font songti(double pixelSize);
Font heiti(double pixelSize);
Font arial(double pixelSize);

// The text without control characters other than tab and line feed: they have no glyph on paper, and a
// NUL or an escape in a file breaks or fools whatever reads it.
QString withoutControls(const QString& text);

// The font to draw f with inside the 1/10 scale: unhinted, so widths do not change with the resolution.
QFont drawingFont(const Font& f);

// Distance between the baselines of two lines of a text box.
double linePitch(const Font& f);
double textWidth(const QString& text, const Font& f);
// The text broken at its line feeds and wherever a line would be wider than width (between words, between
// ideographs, or inside a word that is wider than the whole line). An empty text has no lines.
QStringList breakLines(const QString& text, const Font& f, double width);

// Inner padding of a text box.
struct Gaps {
    double left = 2, top = 1, right = 2, bottom = 1;
};

// Height a box needs for that many lines with those gaps.
double boxHeight(int lineCount, const Font& f, const Gaps& gaps);

// A text item for the box: lines broken to the inner width (or only at line feeds when wrap is off), each
// line's baseline placed for the alignment. Lines that do not fit the box's height overflow it evenly.
TextItem placeText(const QRectF& box, const QString& text, const Font& f, int alignment,
                   const Gaps& gaps = {}, bool wrap = true);
// The same for lines already broken.
TextItem placeLines(const QRectF& box, const QStringList& lines, const Font& f, int alignment,
                    const Gaps& gaps = {});
// The same for lines whose widths the caller has measured already (one per line, in report units).
TextItem placeMeasuredLines(const QRectF& box, const QStringList& lines, const std::vector<double>& widths,
                            const Font& f, int alignment, const Gaps& gaps = {});

}  // namespace report

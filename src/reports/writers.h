#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>

#include "reports/page_model.h"

// Writing a laid-out sheet to files. Each writer returns an empty text on success, else the reason in
// words for the user. None asks before replacing a file (the caller chose the name), and none leaves a
// half-written file under the chosen name: the file is written beside it and renamed at the end.
namespace report {

using Progress = std::function<void(int done, int total)>;

// Vector PDF on A4 with the fonts embedded, one PDF page per page.
QString writePdf(const Document& doc, const QString& path, const Progress& progress = {});
// One JPEG per page at 150 dpi, quality 90, white background, the whole paper: sheet.jpg gives
// sheet_1.jpg, sheet_2.jpg … (see jpegPageName). written receives the files made.
QString writeJpeg(const Document& doc, const QString& path, QStringList* written = nullptr,
                  const Progress& progress = {});
// One fixed-width table per page, UTF-8, every text escaped.
QString writeHtml(const Document& doc, const QString& path, const Progress& progress = {});
// A spreadsheet of the pages one under the other, with their page breaks; amounts as numbers.
QString writeXlsx(const Document& doc, const QString& path, const Progress& progress = {});
// A plain table: the header in bold on the first row, frozen, then the rows; a double is written as a
// number, anything else as text, an empty value as an empty cell.
QString writeTableXlsx(const QString& sheetName, const QStringList& header, const QVector<QVariantList>& rows,
                       const QString& path);

inline constexpr double kJpegDpi = 150;
QString jpegPageName(const QString& path, int pageNumber);

// A page painted on white at the given resolution (the whole paper).
QImage renderPage(const Document& doc, int pageIndex, double dpi);

}  // namespace report

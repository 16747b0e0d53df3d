#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "reports/page_model.h"

class QPrinter;

namespace report {

// Gives a fresh printer the document's paper and orientation, one copy, and the full sheet as its
// drawing area: the template's own margins already place everything on the paper.
void preparePrinter(QPrinter& printer, const Document& doc);

// The pages (0-based, ascending, without repeats) that the range chosen in the print dialog asks for:
// every page, the page ranges typed there (pages past the end are skipped), or the page on screen.
std::vector<int> pagesToPrint(const QPrinter& printer, int pageCount, int currentPage);

// Paints the given pages on the printer, one sheet each, at the printer's resolution. A page is drawn
// at its true size; when the user picked other paper in page setup, it is shrunk to fit and centred
// across. `progress(done, total)` is called after each page. Returns an empty text, or the reason the
// printing failed.
QString printDocument(QPrinter& printer, const Document& doc, const std::vector<int>& pages,
                      const std::function<void(int, int)>& progress = {});

}  // namespace report

#pragma once

#include <QString>

#include <vector>

#include "reports/page_model.h"

namespace report {

// One text box of a page that holds the searched text.
struct FindHit {
    int page = 0;  // index into Document::pages
    int item = 0;  // index into Page::texts
    bool operator==(const FindHit&) const = default;
};

// Every text box holding `needle`, in page order and then in the order the page lists its texts. Case is
// ignored, and a box's lines are searched as one run, so a name the layout broke over two lines is
// still found. An empty needle finds nothing.
std::vector<FindHit> findText(const Document& doc, const QString& needle);

}  // namespace report

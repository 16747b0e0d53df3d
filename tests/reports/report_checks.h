#pragma once

#include <QStringList>

#include <algorithm>

#include "reports/page_model.h"

// Finding things on laid-out pages, as a reader of the printed sheet would.
namespace checks {

inline QString textOf(const report::TextItem& t) {
    return t.lines.join(QLatin1Char('\n'));
}

inline const report::TextItem* find(const report::Page& page, const QString& text) {
    for (const report::TextItem& t : page.texts)
        if (textOf(t) == text) return &t;
    return nullptr;
}

inline int count(const report::Page& page, const QString& text) {
    return int(std::count_if(page.texts.begin(), page.texts.end(),
                             [&](const report::TextItem& t) { return textOf(t) == text; }));
}

// The lowest edge of everything on the page except the items at or below footerTop that are the footer.
inline double bodyBottom(const report::Page& page, const QString& footerText) {
    double bottom = 0;
    for (const report::TextItem& t : page.texts)
        if (textOf(t) != footerText) bottom = std::max(bottom, t.box.bottom());
    for (const report::RectItem& r : page.rects) bottom = std::max(bottom, r.box.bottom());
    for (const report::LineItem& l : page.lines) bottom = std::max({bottom, l.line.y1(), l.line.y2()});
    return bottom;
}

}  // namespace checks

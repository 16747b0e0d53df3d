/*
 * Scans the document's texts one by one with a plain substring test; a box counts once however
 * often it holds the text.
 */
#include "reports/preview_find.h"

namespace report {

std::vector<FindHit> findText(const Document& doc, const QString& needle) {
    std::vector<FindHit> hits;
    // A needle of blanks alone trims to nothing and ends here.
    const QString wanted = needle.trimmed();
    if (wanted.isEmpty()) return hits;
    for (int p = 0; p < static_cast<int>(doc.pages.size()); ++p) {
        const std::vector<TextItem>& texts = doc.pages[static_cast<size_t>(p)].texts;
        for (int i = 0; i < static_cast<int>(texts.size()); ++i)
            if (texts[static_cast<size_t>(i)].lines.join(QString()).contains(wanted, Qt::CaseInsensitive))
                hits.push_back({p, i});
    }
    return hits;
}

}  // namespace report

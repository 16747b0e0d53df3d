/*
 * Decides which keys a number box accepts and which cell a mouse press hits, from the arguments
 * alone.
 */
#include "core/entry_keys.h"

namespace entry {

bool numericKeyAccepted(const QString& text, int position, int selectionLength, QChar c) {
    const int p = qBound(0, position, int(text.size()));
    const int n = qBound(0, selectionLength, int(text.size()) - p);
    // The text left once the selection is replaced: with "1.5" fully selected, a new point is
    // judged by position, not as a second one.
    const QString rest = n > 0 ? text.left(p) + text.mid(p + n) : text;
    const QChar point = QLatin1Char('.');
    const QChar zero = QLatin1Char('0');
    if (c == kBackspace) return true;
    if (c != point && (c < zero || c > QLatin1Char('9'))) return false;
    if (c == point) return p != 0 && !rest.contains(point);
    if (c == zero) {
        if (p == 0 && !rest.isEmpty()) return false;
        if (rest.startsWith(zero) && !rest.contains(point)) return false;
    }
    return true;
}

int editCellAt(int x, const std::array<int, 6>& widths) {
    std::array<int, 6> edge{};
    int sum = 0;
    // Running right edges: widths 30 and 60 give 30 and 90, so x = 90 returns 0 and 91 returns 3.
    for (size_t i = 0; i < widths.size(); ++i) edge[i] = sum += widths[i];
    if (x > edge[5]) return 7;
    if (x > edge[4]) return 6;
    if (x > edge[3]) return 5;
    if (x > edge[2]) return 4;
    if (x > edge[1]) return 3;
    return 0;
}

}  // namespace entry

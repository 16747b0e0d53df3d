/*
 * Searches the rows after from, wrapping past the end and trying from itself last: with 3 rows and
 * from 2 it tries 0, 1, 2.
 */
#include "ui/search.h"

int nextMatch(int count, int from, const QString& text, const std::function<QString(int)>& nameAt) {
    if (text.isEmpty() || count <= 0) return -1;
    int index = from < 0 || from >= count ? -1 : from;
    for (int tries = 0; tries < count; ++tries) {
        index = (index + 1) % count;
        if (nameAt(index).contains(text, Qt::CaseSensitive)) return index;
    }
    return -1;
}

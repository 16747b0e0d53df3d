#pragma once

#include <QString>

#include <functional>

// The search of the three pages' toolbars: the next row after `from` (-1: from the top) whose name
// holds `text` exactly (case and blanks count), wrapping round past the last row, in load order; -1 when
// no row matches or the text is empty. The row at `from` itself is tried last.
int nextMatch(int count, int from, const QString& text, const std::function<QString(int)>& nameAt);

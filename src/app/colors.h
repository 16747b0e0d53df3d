#pragma once

#include <QColor>

// Colours the report-style lists share.
namespace colors {
// A selected row: the colour of an inactive window caption.
inline QColor inactiveCaption() { return QColor(191, 205, 219); }
// Every second row (the 2nd, 4th, ...).
inline QColor oddRow() { return QColor(246, 246, 246); }
}  // namespace colors

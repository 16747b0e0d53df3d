#pragma once

#include <QColor>

// Colours the report-style lists share.
namespace colors {
// A selected row: the colour of an inactive window caption.
inline QColor inactiveCaption() {
    return QColor(191, 205, 219);
}
// Every second row (the 2nd, 4th, ...).
inline QColor oddRow() {
    return QColor(246, 246, 246);
}
// The background of row `row` of a report-style list, counted from 0.
inline QColor rowBackground(int row, bool selected) {
    if (selected) return inactiveCaption();
    return row % 2 == 1 ? oddRow() : QColor(Qt::white);
}
// A cell still waiting for a value: a light amber ground under darker amber hatching.
inline QColor missingCell() {
    return QColor(255, 232, 170);
}
inline QColor missingHatch() {
    return QColor(200, 140, 40);
}
}  // namespace colors

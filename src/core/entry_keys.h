#pragma once

#include <QChar>
#include <QString>

#include <array>

// Rules of the day list's row editor that need no window.
namespace entry {

inline constexpr QChar kBackspace = QChar(8);

// The key rule of every money and number box: whether the typed character c may go into a box holding
// `text` whose selection starts at `position` (the caret when nothing is selected) and is
// `selectionLength` long. Digits, one point and Backspace only; no point in front, no second point,
// no zero in front of other characters, no second zero after a leading zero.
bool numericKeyAccepted(const QString& text, int position, int selectionLength, QChar c);

// The cell code of a mouse press at x (measured from the left edge of the first column) with these
// column widths: 0 for 序号 or 姓名, 3 计费方式, 4 单价, 5 工作量, 6 今日工资, 7 right of the last
// column. A point on a column boundary belongs to the cell on its left.
int editCellAt(int x, const std::array<int, 6>& widths);

}  // namespace entry

#pragma once

#include <QTableWidget>
#include <QVector>

#include <array>

#include "daily/day_sheet.h"

// The day list: one row per worker of the chosen job type, read-only (the row editor lies over it),
// grid lines, whole-row multiple selection. A seventh, hidden cell holds the row's sheet index.
class DayList : public QTableWidget {
    Q_OBJECT
public:
    enum Column { ColNo, ColName, ColUnt, ColSalaryUnt, ColWorkNum, ColSalaryDay, ColIndex };
    static constexpr int kRowHeight = 22;

    explicit DayList(QWidget* parent = nullptr);

    // Shows these sheet entries, numbered from 1, by the display rules of the sheet.
    void fill(const QVector<int>& entries, const DaySheet& sheet);

    int sheetIndex(int row) const;
    WageTexts cells(int row) const;
    void setCells(int row, const WageTexts& texts);
    // Selected rows from top to bottom.
    QVector<int> selectedRowNumbers() const;
    // Current widths of the six shown columns.
    std::array<int, 6> columnWidths() const;
    // The row icon of a row as drawn: 2 when selected, 0 otherwise.
    int rowIcon(int row) const;

signals:
    // Any mouse press, with the pointer in viewport coordinates.
    void mousePressed(Qt::MouseButton button, const QPoint& pos);
    // A left click, after the press.
    void leftClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The pictures of the row icons (16 x 20) and of the job-type tree (16 x 24), by their numbers.
namespace dayicons {
QIcon row(int number);
}  // namespace dayicons

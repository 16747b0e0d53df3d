#pragma once

#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVector>

#include <array>

#include "daily/day_sheet.h"

// The rows of the day sheet that the chosen job type lists, numbered from 1 as shown, in roster order
// or sorted by a column the user clicked.
class DayRows : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setEntries(const QVector<int>& entries);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QVector<bool> shown_;
};

// The day list: one row per worker of the chosen job type, read-only (the row editor lies over it),
// grid lines, whole-row multiple selection, a view on the day sheet.
class DayList : public QTableView {
    Q_OBJECT
public:
    enum Column {
        ColNo = DaySheet::ColNo,
        ColName = DaySheet::ColName,
        ColUnt = DaySheet::ColUnt,
        ColSalaryUnt = DaySheet::ColSalaryUnt,
        ColWorkNum = DaySheet::ColWorkNum,
        ColSalaryDay = DaySheet::ColSalaryDay,
        ColClass = DaySheet::ColClass,
    };
    static constexpr int kRowHeight = 22;

    explicit DayList(DaySheet& sheet, QWidget* parent = nullptr);

    // Shows these sheet entries, numbered from 1, in roster order.
    void fill(const QVector<int>& entries);

    int rowCount() const;
    int sheetIndex(int row) const;
    // The row showing sheet entry k, or -1.
    int rowOf(int k) const;
    QString text(int row, int column) const;
    WageTexts cells(int row) const;
    // Selected rows from top to bottom.
    QVector<int> selectedRowNumbers() const;
    // Current widths of the six editable and leading columns.
    std::array<int, 6> columnWidths() const;
    // The row icon of a row as drawn: 2 when selected, 0 otherwise.
    int rowIcon(int row) const;

signals:
    // Any mouse press, with the pointer in viewport coordinates.
    void mousePressed(Qt::MouseButton button, const QPoint& pos);
    // A left click, after the press.
    void leftClicked();
    // A header was clicked to sort: the row editor closes before the rows move.
    void aboutToSort();
    // Ctrl+V on the list: paste from the current cell down. Ctrl+D: fill the current column of the
    // selected rows from the top one.
    void pasteRequested(int row, int column);
    void fillRequested(int column);
    // Enter, F2 or a digit on the list: the row editor opens on that cell, and `typed` goes into its box.
    void editRequested(int row, int column, const QString& typed);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    DayRows* rows_;
};

// The pictures of the row icons (16 x 20) and of the job-type tree (16 x 24), by their numbers.
namespace dayicons {
QIcon row(int number);
}  // namespace dayicons

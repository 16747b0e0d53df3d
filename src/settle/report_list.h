#pragma once

#include <QTableWidget>
#include <QVector>

// A report-style list: a header, grid lines, whole rows selected one at a time, read-only, rows 20 pixels
// high. Every second row lies on a light grey, a selected row on the inactive caption colour whether or
// not the list has the focus.
class ReportList : public QTableWidget {
    Q_OBJECT
public:
    struct Column {
        QString caption;
        int width;  // 0: the rest of the list's width
        Qt::Alignment alignment;
    };

    ReportList(const QVector<Column>& columns, QWidget* parent = nullptr);

    // Adds a row: the caption with its picture in the first column, the cells in the others.
    void addRow(const QIcon& icon, const QString& caption, const QStringList& cells);
    // The caption (column 0) or a cell (column 1 on) of a row.
    QString text(int row, int column) const;
    // The selected row, or -1.
    int selectedRow() const;
    // Selects only this row (-1: none) and brings it into view.
    void selectOnly(int row);

signals:
    // A mouse press: the first cell of the row under the pointer, or an invalid index on empty space.
    void pressedAt(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QVector<Column> columns_;
};

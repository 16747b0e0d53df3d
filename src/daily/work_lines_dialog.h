#pragma once

#include <QDialog>
#include <QVector>

#include <functional>

#include "daily/day_sheet.h"

class PriceList;
class QLabel;
class QLineEdit;
class QTableWidget;

// 工序明细: the work lines of one worker's day, typed with the keyboard in a table of 工序, 数量, 单价 and
// 金额. In 工序 the item's number or the start of its name picks it and Enter goes on to 数量; Enter on 数量
// keeps the line and starts the next. Enter on the empty 工序 of a new line goes on to the next worker
// of the list, so a day is typed as numbers and Enter alone; Esc or F4 goes back to the day list on the
// worker shown. Every kept line goes into the sheet at once (the day row shows the sums, the draft keeps
// them).
class WorkLinesDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { ColItem, ColQuantity, ColPrice, ColAmount };

    WorkLinesDialog(DaySheet& sheet, const PriceList& prices, std::function<Amount(int pid)> priceToday,
                    QWidget* parent);

    // Shows the lines of sheet entry order[at]; Enter past the last line of a worker goes to the next one
    // of `order`.
    void showWorker(const QVector<int>& order, int at);
    // The sheet entry shown.
    int entry() const { return order_.value(at_, -1); }

    QLineEdit* box() const { return box_; }
    QTableWidget* table() const { return table_; }

signals:
    // The dialog moved on to another worker (by Enter past his lines, or Page Up/Down).
    void workerShown(int entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    // Puts the box over the cell (row, column) holding its text; row == lines count is the new line.
    void editCell(int row, int column);
    // Takes what the box holds into the line; false (and a word in the hint) when it cannot be read.
    bool takeBox();
    void enterPressed();
    void keepLines();
    void moveWorker(int delta);
    void showHint(const QString& text, bool fault = false);

    DaySheet& sheet_;
    const PriceList& prices_;
    std::function<Amount(int)> priceToday_;
    QVector<int> order_;
    int at_ = -1;
    WorkLines lines_;
    WorkLine pending_;  // the new line being typed
    int row_ = 0, column_ = ColItem;
    QLabel* workerLabel_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLineEdit* box_ = nullptr;
    QLabel* hintLabel_ = nullptr;
    QLabel* totalLabel_ = nullptr;
};

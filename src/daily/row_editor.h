#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>

class DayList;
class DaySheet;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QWidget;

// The row editor of the day list: a billing-method box and three number boxes laid over the row under
// edit (the pressed row). Leaving a row always commits what its boxes hold; moving between the four boxes
// keeps the editor open. The boxes are children of the list's viewport so they scroll and clip with it.
class RowEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int kBoxHeight = 21;

    RowEditor(DayList* list, DaySheet& sheet, QObject* parent = nullptr);

    void setPopupMenu(QMenu* menu);
    // The list row of the pressed row, or -1.
    int editRow() const;
    // Forgets the pressed row (a page switch).
    void forgetPressedRow() { pressed_ = QPersistentModelIndex(); }
    // The list row the open editor lies over, or -1 when it is closed.
    int shownRow() const;
    bool isOpen() const;

    void pressAt(Qt::MouseButton button, const QPoint& pos);
    void clickPressedRow();
    // Opens the editor on a list row with the focus in the box of that column, whose text is selected, and
    // types `typed` there (the keyboard's way in: Enter, F2 or a digit on the day list). Nothing for a
    // column no box edits.
    void openAt(int row, int column, const QString& typed = {});
    // Lays the boxes over the pressed row and fills them from its cells; the focus stays where it is.
    void showBoxes();
    void methodChanged();
    // Exit of any box: commit, then close unless the focus moved to another box of the editor.
    void boxExited();
    // Writes the boxes into the pressed row's cells and its sheet entry when they differ; refreshes the
    // total.
    void commitRow();
    // Commits and closes the editor wherever the focus is (commands, page switch, splitter moves).
    void closeEditor();
    // Hides the boxes without committing: the rows they lay over are gone.
    void hideBoxes();
    // Follows a scroll or a column resize of the list.
    void place();

signals:
    // After every commit, changed or not: the day total is due.
    void committed();
    // Ctrl+D and Ctrl+V in a box of this list column, after the row was committed.
    void fillRequested(int column);
    void pasteRequested(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPress(QWidget* box, QKeyEvent* event);
    bool moveRow(int delta, QWidget* box);
    int columnOf(QWidget* box) const;
    bool takesColumn(int row, int column) const;
    // The next row from `from` in the direction of delta that takes the column, or -1.
    int rowTaking(int from, int delta, int column) const;
    void toBox(QWidget* box);
    void selectText(QWidget* box);
    // The box editing a day-sheet column, or nothing.
    QWidget* boxOf(int column) const;
    void clickBox(QWidget* box);
    void selectEditRowAlone();
    void applyMonthlyRule();
    bool focusInEditor() const;
    QWidget* focusedWidget() const;

    DayList* list_;
    // The billing-method box (cbbUnt) and the number boxes for 单价 (edtSa), 工作量 (edtNum) and 今日工资
    // (edtSaDay).
    QComboBox* methodBox_ = nullptr;
    QLineEdit* priceBox_ = nullptr;
    QLineEdit* quantityBox_ = nullptr;
    QLineEdit* wageBox_ = nullptr;
    DaySheet& sheet_;
    // The row the boxes were filled from. A commit writes there even when the pressed row has been cleared in
    // the meantime (a page switch clears it before it asks for the commit), so no typed value is lost.
    QPersistentModelIndex shownOver_;
    // The row under the last left press (or the row moved to with the arrow keys): the row the editor
    // acts on. A reload of the list drops it with the rows.
    QPersistentModelIndex pressed_;
    // The day-sheet column under the last left press on a row, -1 right of the last one.
    int pressedColumn_ = -1;
    bool filling_ = false;   // the boxes are being filled, not typed into
    bool internal_ = false;  // the editor moves the focus itself: no exit step
};

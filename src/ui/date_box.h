#pragma once

#include <QDate>
#include <QDateEdit>

class QTimer;

// A date box that takes a date typed whole. The first digit typed replaces the date shown, and the text
// is read only when it is complete: on Enter, on leaving the box, or once typing pauses on a whole date.
// Until then the date does not change, so a page that follows the box loads once, not once a key. A text
// that reads as no date is refused where it was typed, never turned into another date. Steps (arrow keys,
// wheel) and the calendar change the date at once.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // Reads a typed date: 2025/1/5, 2025/01/05, 2025-1-5, 2025.1.5 or 20250105; 1/5 in the year of
    // `shown`, a lone 5 in its month. Invalid when the text names no date.
    static QDate readTyped(const QString& text, const QDate& shown);
    // Whether the box holds a typed text it could not read.
    bool isRefused() const { return refused_; }

signals:
    // The user chose a date: a typed one, a step or a day of the calendar; not a date set by the program.
    void dateChosen();

protected:
    // While a date is being typed its text is the clerk's, not the box's to correct.
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab leaves the box, as in any other box: the date is typed whole, not part by part.
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* event) override;
    void stepBy(int steps) override;

private:
    // Takes the typed text when it reads as a date. `onPause`: only a whole date is taken, and a text
    // that cannot become one is marked.
    void finishTyping(bool onPause);
    void showTyped();
    // Back to the date the box holds.
    void endTyping();
    void refuse();
    void setRefused(bool refused);

    QTimer* pause_ = nullptr;
    QString typed_;
    bool typing_ = false;
    bool refused_ = false;
};

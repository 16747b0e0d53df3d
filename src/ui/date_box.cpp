#include "ui/date_box.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>

namespace {

// Long enough for a clerk who types the year, looks up and types on; short enough to feel at once.
constexpr int kPauseMs = 900;

bool isDateCharacter(QChar c) {
    return c.isDigit() || c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// A whole date names its year: it is taken on a pause, a shorter one only on Enter or on leaving the box.
bool namesYear(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^\\d{4}[/.-]\\d{1,2}[/.-]\\d{1,2}$|^\\d{8}$"));
    return whole.match(text).hasMatch();
}

}  // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent), pause_(new QTimer(this)) {
    setDisplayFormat(QStringLiteral("yyyy/M/d"));
    setCalendarPopup(true);
    setMinimumWidth(110);
    // The date changes when it is chosen, not while its digits are typed.
    setKeyboardTracking(false);
    setToolTip(
        QStringLiteral("直接输入日期，如 2025/1/5 或 2025-1-5，按 Enter 确认；↑↓ 逐日，Alt+↓ 打开日历"));
    pause_->setSingleShot(true);
    pause_->setInterval(kPauseMs);
    connect(pause_, &QTimer::timeout, this, [this] { finishTyping(true); });
    connect(calendarWidget(), &QCalendarWidget::clicked, this, &DateBox::dateChosen);
    connect(calendarWidget(), &QCalendarWidget::activated, this, &DateBox::dateChosen);
}

QDate DateBox::readTyped(const QString& text, const QDate& shown) {
    static const QRegularExpression full(QStringLiteral("^(\\d{4})[/.-](\\d{1,2})[/.-](\\d{1,2})$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})$"));
    static const QRegularExpression day(QStringLiteral("^(\\d{1,2})$"));
    const QString t = text.trimmed();
    auto n = [](const QRegularExpressionMatch& m, int i) { return m.captured(i).toInt(); };
    QRegularExpressionMatch m;
    if ((m = full.match(t)).hasMatch() || (m = packed.match(t)).hasMatch())
        return QDate(n(m, 1), n(m, 2), n(m, 3));
    if (!shown.isValid()) return {};
    if ((m = monthDay.match(t)).hasMatch()) return QDate(shown.year(), n(m, 1), n(m, 2));
    if ((m = day.match(t)).hasMatch()) return QDate(shown.year(), shown.month(), n(m, 1));
    return {};
}

QValidator::State DateBox::validate(QString& input, int& pos) const {
    return typing_ ? QValidator::Intermediate : QDateEdit::validate(input, pos);
}

void DateBox::fixup(QString& input) const {
    if (!typing_) QDateEdit::fixup(input);
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const int key = event->key();
    if (plain && text.size() == 1 && isDateCharacter(text.front())) {
        // The first character replaces the whole date, whatever part of it was selected.
        if (!typing_) typed_.clear();
        typing_ = true;
        typed_ += text;
        showTyped();
        event->accept();
        return;
    }
    if (typing_) {
        switch (key) {
            case Qt::Key_Backspace:
                typed_.chop(1);
                showTyped();
                event->accept();
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                finishTyping(false);
                event->accept();
                return;
            case Qt::Key_Escape:
                endTyping();
                event->accept();
                return;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                break;  // leaving the box reads the text
            default:
                endTyping();
                break;
        }
    }
    QDateEdit::keyPressEvent(event);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) emit dateChosen();
}

bool DateBox::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    // A popup (the calendar) taking the focus is no leaving.
    if (typing_ && event->reason() != Qt::PopupFocusReason) {
        finishTyping(false);
        // What cannot be read goes back to the date held; the refusal stays on screen a moment.
        if (typing_) endTyping();
    }
    QDateEdit::focusOutEvent(event);
}

void DateBox::stepBy(int steps) {
    if (typing_) endTyping();
    QDateEdit::stepBy(steps);
    emit dateChosen();
}

void DateBox::showTyped() {
    setRefused(false);
    lineEdit()->setText(typed_);
    pause_->start();
}

void DateBox::finishTyping(bool onPause) {
    pause_->stop();
    if (!typing_) return;
    if (onPause && !namesYear(typed_)) return;
    const QDate date = readTyped(typed_, this->date());
    if (!date.isValid() || date < minimumDate() || date > maximumDate()) {
        refuse();
        return;
    }
    typing_ = false;
    setRefused(false);
    setDate(date);
    lineEdit()->setText(textFromDateTime(dateTime()));
    emit dateChosen();
}

void DateBox::endTyping() {
    pause_->stop();
    typing_ = false;
    setRefused(false);
    lineEdit()->setText(textFromDateTime(dateTime()));
}

void DateBox::refuse() {
    setRefused(true);
    const QString message = QStringLiteral("无法识别的日期“%1”，请按 年/月/日 输入，如 2025/1/5").arg(typed_);
    setStatusTip(message);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), message, this);
}

void DateBox::setRefused(bool refused) {
    if (refused_ == refused) return;
    refused_ = refused;
    QPalette p = lineEdit()->palette();
    if (refused)
        p.setColor(QPalette::Base, QColor(255, 214, 214));
    else
        p = palette();
    lineEdit()->setPalette(p);
}

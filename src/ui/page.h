#pragma once

#include <QString>
#include <QWidget>

// A page of the main window: its tool bar over its body, one page showing at a time. The window
// switches pages through this alone: it asks the page it leaves whether it may go, makes every page
// forget the row under its last mouse press, and enters the page it shows.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget* parent);

    QWidget* toolbar() const { return toolbar_; }

    // Entering from another page: the page loads what it shows. Throws DbError; the page shows all the
    // same, so the user sees where the error came from.
    virtual void enter() {}
    // The status text once the page shows; empty keeps what entering left there.
    virtual QString enteredStatus() const { return {}; }
    // Leaving for another page, closing the window or a restore: false when the user chose to stay. A
    // failed save throws, and the caller stays too.
    virtual bool mayLeave(QWidget* parent);
    // A page switch: the row pressed last is no longer the one a command acts on.
    virtual void forgetPressedRow() {}
    // The page's button pressed again while the page shows.
    virtual void pressedAgain() {}

protected:
    // The tool bar on top, the body taking the rest.
    void setParts(QWidget* toolbar, QWidget* body);

private:
    QWidget* toolbar_ = nullptr;
};

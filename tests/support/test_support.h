#pragma once

#include <QObject>
#include <QString>
#include <QTest>

#include "support/temp_db.h"

// Puts the question service into scripted mode for the life of the object. A box that comes without a
// queued answer, or an answer left unused, fails the running test when the object goes; problems()
// tells them earlier, for a test that wants to check at a point of its own.
class ScriptedPrompts {
public:
    ScriptedPrompts();
    ~ScriptedPrompts();
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;
    // Empty when every box had its answer and every answer was used.
    QString problems() const;
};

class QWidget;

// Activation arrives through the event queue, and QTest::qWaitForWindowActive can answer early for a
// window with a transient parent: wait until the application names this window as the active one.
bool waitActive(QWidget* window);
// Shows and activates a main window and waits until it is the active window, so that focus and keys
// behave as for a user on any platform (offscreen or a real X server).
bool showActive(QWidget* window);

// Which page of the main window is on screen ("Staff", "Daily" or "Settle"), told by the toolbar the
// window shows for it; empty when none or more than one is shown.
QString shownPage(const QWidget* window);

// Installs the application setup once (title, translations, fonts), as main() does.
void setupTestApplication();

// The control under parent (at any depth) whose objectName is this name, as the user sees it named in
// the window. A missing control, or two with the name, fails the running test with that name, and the
// answer is then nullptr.
template <class T = QWidget>
T* child(const QObject* parent, const char* objectName) {
    const QString name = QString::fromLatin1(objectName);
    const QList<T*> found = parent ? parent->findChildren<T*>(name) : QList<T*>();
    if (found.size() == 1) return found.front();
    const QByteArray message = (found.isEmpty() ? QByteArrayLiteral("no control named ")
                                                : QByteArrayLiteral("more than one control named ")) +
                               objectName;
    QTest::qFail(message.constData(), __FILE__, __LINE__);
    return nullptr;
}

class DaySheet;
// The day sheet the day list (lv2) of this window shows, reached as the program reaches it: through the
// list's model.
DaySheet& daySheetOf(const QObject* window);

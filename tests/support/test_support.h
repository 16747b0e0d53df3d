#pragma once

#include <QString>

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

// Installs the application setup once (title, translations, fonts), as main() does.
void setupTestApplication();

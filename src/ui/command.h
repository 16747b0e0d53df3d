#pragma once

#include <functional>

class QWidget;

// Runs the body of one user command. An error it raises ends the command there; the user sees the
// message in the standard error box and the program goes on. Returns whether the body ran to its end.
// This is the one place where errors are caught, so none travels through Qt's event loop.
bool runCommand(QWidget* parent, const std::function<void()>& body);

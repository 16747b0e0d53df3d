#pragma once

class QWidget;

// SIGTERM (a logout, a shutdown) closes window as the user would: the signal handler only
// writes a byte into a pipe, and the event loop reads it and asks the window to close, which asks about
// an unsaved day. The day typed so far is in its draft either way.
void closeOnTermSignal(QWidget& window);

#include "app/main_window.h"

// The dialogs created once at start-up, after the main window, and wired to the pages that open them.
void TFormMain::createDialogs() {}

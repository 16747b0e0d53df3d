#pragma once

#include <QString>

class QApplication;

// The application title: task bar, error boxes and notices.
QString appTitle();

// Title, Chinese standard buttons from Qt's own translations, the Chinese locale and the fonts.
// Returns whether Qt's Chinese translation was found.
bool setupApplication(QApplication& app);

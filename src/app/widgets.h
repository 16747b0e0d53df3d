#pragma once

#include <QString>

class QAction;
class QMenu;
class QPushButton;
class QWidget;

// A push button carrying its control name as objectName and its caption, without the mnemonic
// marker, as the name screen readers announce.
QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption);

// A popup menu item carrying its control name as objectName.
QAction* namedAction(QMenu* menu, const char* name, const QString& caption);

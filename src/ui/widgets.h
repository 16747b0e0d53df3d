#pragma once

#include <QAbstractItemView>
#include <QString>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QWidget;

// A push button carrying its control name as objectName and its caption, without the mnemonic
// marker, as the name screen readers speak.
QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption);

// The search box of a page's toolbar: a worker's name is typed in, Enter runs the search.
QLineEdit* searchBox(QWidget* parent, const char* name, int width);

// A popup menu item carrying its control name as objectName.
QAction* namedAction(QMenu* menu, const char* name, const QString& caption);

// The look of the report-style lists (settlement, personal detail, rewards and penalties): a grid, whole
// rows selected, read-only, one line per row of a fixed height, columns the user may widen.
void setUpReportView(QTableView* view, QAbstractItemView::SelectionMode selection, int rowHeight);

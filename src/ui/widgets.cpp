/*
 * Builds named toolbar and menu controls and gives the report tables one shared look. Each factory
 * returns an object already owned by the parent or menu passed in, which deletes it in turn.
 */
#include "ui/widgets.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // remove() edits the string in place, so it works on a copy: "保存(&S)" stays the caption while
    // "保存(S)" is spoken.
    QString plain = caption;
    b->setAccessibleName(plain.remove(QLatin1Char('&')));
    return b;
}

QLineEdit* searchBox(QWidget* parent, const char* name, int width) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(QStringLiteral("搜索"));
    box->setPlaceholderText(QStringLiteral("姓名"));
    box->setFixedWidth(width);
    return box;
}

QAction* namedAction(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

void setUpReportView(QTableView* view, QAbstractItemView::SelectionMode selection, int rowHeight) {
    view->setShowGrid(true);
    view->setGridStyle(Qt::SolidLine);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(selection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setIconSize(QSize(16, rowHeight));
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    // The header bounds its default size by the minimum, so the minimum goes first; otherwise a
    // rowHeight below the style's own minimum would be raised to it.
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = view->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Keeps a column from being dragged narrower than 16 pixels.
    header->setMinimumSectionSize(16);
}

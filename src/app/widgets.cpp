/*
 * Gives buttons and menu items a fixed object name at creation, so code can find them by a name
 * that does not depend on the caption.
 */
#include "app/widgets.h"

#include <QMenu>
#include <QPushButton>

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    QString plain = caption;
    b->setAccessibleName(plain.remove(QLatin1Char('&')));
    return b;
}

QAction* namedAction(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

#include "ui/widgets.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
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

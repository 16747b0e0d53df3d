/*
 * Lets a page be left unless a subclass objects, and stacks its parts; setParts() is for one call
 * per page, as a widget holds a single layout.
 */
#include "ui/page.h"

#include <QVBoxLayout>

Page::Page(QWidget* parent) : QWidget(parent) {}

bool Page::mayLeave(QWidget*) {
    return true;
}

void Page::setParts(QWidget* toolbar, QWidget* body) {
    toolbar_ = toolbar;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolbar);
    column->addWidget(body, 1);
}

#pragma once

#include <QHBoxLayout>
#include <QPushButton>

// The button row under a list that is edited in a dialog: add and delete at the left, the dialog's
// own OK and Cancel at the right.
inline QHBoxLayout* listEditButtonRow(QPushButton* add, QPushButton* remove, QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

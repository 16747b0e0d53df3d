#pragma once

#include <QStyledItemDelegate>

#include "ui/colors.h"

// The row painting of the report-style lists: each row on its colour of colors::rowBackground, so the
// selection keeps its colour when the list loses the focus, and the text stays black on it.
class ReportRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = colors::rowBackground(index.row(), option->state & QStyle::State_Selected);
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        option->palette.setColor(QPalette::Text, Qt::black);
    }
};

#pragma once

#include <QDate>
#include "ui/over_main_dialog.h"
#include <QVector>

#include "staff/price_list.h"

class QPushButton;
class QTableWidget;
class Shell;

// 工价设置: the price list's items with the price each has from a day on. A price typed with another
// start day begins then and leaves the earlier days their price; an item in use is retired (停用),
// never deleted with its lines. OK writes the whole list at once, Cancel forgets it.
class PriceListDialog : public OverMainDialog {
    Q_OBJECT
public:
    enum Column { ColCode, ColName, ColClass, ColPrice, ColFrom, ColRetired, ColumnCount };

    PriceListDialog(Shell& shell, QWidget* parent);

    // Loads the list and shows the dialog; a new price starts on `from` unless another day is typed.
    void openDialog(const QDate& from);

    void addRow();
    void deleteRows();
    void save();

    QTableWidget* table() const { return table_; }
    // The list as it stands.
    QVector<PriceListRow> rows() const;

private:
    void loadList();
    void appendRow(const PriceItem& item);

    Shell& shell_;
    QTableWidget* table_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QDate from_;
    PriceList shown_;
    QVector<int> removed_;
    QVector<std::pair<int, QString>> jobTypes_;  // class_id, name
};

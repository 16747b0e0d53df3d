/*
 * Edits a list of reasons in a table and writes it back as a whole. start fills the rows from the
 * database, adding and deleting then touch the table alone, and store turns the rows into records
 * and saves them in one call. The id of a reason travels with its row in the user data of the name
 * cell, which is how a renamed reason keeps its identity.
 */
#include "bonus/reason_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "store/database.h"
#include "core/amount.h"
#include "core/texts.h"
#include "ui/command.h"
#include "ui/shell.h"
#include "ui/button_row.h"
#include "ui/widgets.h"

namespace {

enum Column { ColName, ColMoney };

}  // namespace

ReasonDialog::ReasonDialog(Shell& shell, QWidget* parent) : QDialog(parent), shell_(shell) {
    setObjectName(QStringLiteral("FormReason"));
    setWindowTitle(QStringLiteral("奖罚原因"));
    table_ = new QTableWidget(0, 2, this);
    table_->setObjectName(QStringLiteral("lvReason"));
    table_->setAccessibleName(QStringLiteral("奖罚原因列表"));
    table_->setHorizontalHeaderLabels({QStringLiteral("原因"), QStringLiteral("默认金额")});
    table_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);

    addButton_ = namedButton(this, "btnAddReason", QStringLiteral("添加"));
    deleteButton_ = namedButton(this, "btnDelReason", QStringLiteral("删除"));
    okButton_ = namedButton(this, "btnOk", QStringLiteral("确定"));
    cancelButton_ = namedButton(this, "btn2", QStringLiteral("取消"));
    // Push buttons in a dialog are auto-default, so one of these with the focus would take Enter
    // in place of 确定.
    for (QPushButton* b : {addButton_, deleteButton_, cancelButton_}) b->setAutoDefault(false);
    okButton_->setDefault(true);

    QHBoxLayout* buttons = listEditButtonRow(addButton_, deleteButton_, okButton_, cancelButton_);
    auto* col = new QVBoxLayout(this);
    col->addWidget(table_, 1);
    col->addLayout(buttons);
    resize(360, 320);

    connect(addButton_, &QPushButton::clicked, this, &ReasonDialog::addRow);
    connect(deleteButton_, &QPushButton::clicked, this, &ReasonDialog::deleteRow);
    connect(okButton_, &QPushButton::clicked, this, &ReasonDialog::store);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

bool ReasonDialog::start() {
    return runCommand(parentWidget(), [this] {
        const QVector<rewards::Reason> reasons = rewards::loadReasons(shell_.db());
        // Emptied after the load, so a load that fails leaves the rows as they were.
        table_->setRowCount(0);
        for (const rewards::Reason& r : reasons) {
            const int row = table_->rowCount();
            table_->insertRow(row);
            auto* name = new QTableWidgetItem(r.name);
            // store reads this id back; without it an existing reason would look like a new one.
            name->setData(Qt::UserRole, r.id);
            table_->setItem(row, ColName, name);
            table_->setItem(row, ColMoney, new QTableWidgetItem(r.money ? texts::generalNumber(*r.money) : QString()));
        }
    });
}

void ReasonDialog::addRow() {
    const int row = table_->rowCount();
    table_->insertRow(row);
    auto* name = new QTableWidgetItem;
    // Id 0 marks a row that has no stored reason yet.
    name->setData(Qt::UserRole, 0);
    table_->setItem(row, ColName, name);
    table_->setItem(row, ColMoney, new QTableWidgetItem);
    table_->setCurrentCell(row, ColName);
    table_->editItem(name);
}

void ReasonDialog::deleteRow() {
    const int row = table_->currentRow();
    // currentRow is -1 when no cell is current, and nothing is removed then. The stored reason
    // stays until store saves the list without it.
    if (row >= 0) table_->removeRow(row);
}

void ReasonDialog::store() {
    const bool stored = runCommand(this, [this] {
        QVector<rewards::Reason> reasons;
        for (int row = 0; row < table_->rowCount(); ++row) {
            const QTableWidgetItem* name = table_->item(row, ColName);
            const QTableWidgetItem* money = table_->item(row, ColMoney);
            // A missing cell counts as id 0, an empty name or no amount. An amount box of blanks
            // is trimmed to nothing and leaves money unset, which differs from a typed 0.
            rewards::Reason r;
            r.id = name ? name->data(Qt::UserRole).toInt() : 0;
            r.name = name ? name->text() : QString();
            const QString typed = money ? money->text().trimmed() : QString();
            // The usual amount is what is typed into the record's box, so it follows that box's rule.
            if (!typed.isEmpty()) r.money = parseSignedAmount(typed);
            reasons.push_back(r);
        }
        // Called once after every row has been read, so an amount that is refused on the third row
        // stops the command before any row is saved.
        rewards::saveReasons(shell_.db(), reasons);
    });
    if (stored) accept();
}

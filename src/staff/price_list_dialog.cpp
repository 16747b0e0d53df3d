/*
 * Lets the user edit the price list in a table and saves it as a whole. openDialog fixes the start
 * day and loads a snapshot into shown_, from which appendRow fills the table; from then on the
 * cells hold the edits and shown_ stays as loaded. Stored items taken out are remembered in
 * removed_, and nothing is written until save turns the table back into rows and hands them over
 * with removed_ and shown_.
 */
#include "staff/price_list_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/texts.h"
#include "staff/job_types.h"
#include "ui/command.h"
#include "ui/prompts.h"
#include "ui/shell.h"
#include "ui/button_row.h"
#include "ui/widgets.h"

namespace {

// The item's pid rides on its code cell, so it moves with the row when others are removed; 0 marks
// a row not yet stored.
constexpr int kPidRole = Qt::UserRole;

// Gives the price cell's tooltip, one line for each rate, so the earlier prices can be seen beside
// the latest one.
QString ratesText(const PriceItem& item) {
    QStringList out;
    for (const PriceRate& r : item.rates)
        out << QStringLiteral("%1 起 %2").arg(texts::edDate(r.from), texts::generalNumber(r.price));
    return out.join(QLatin1Char('\n'));
}

}  // namespace

PriceListDialog::PriceListDialog(Shell& shell, QWidget* parent) : OverMainDialog(parent), shell_(shell) {
    setObjectName(QStringLiteral("frmPrices"));
    setWindowTitle(QStringLiteral("工价设置"));
    setWindowFlag(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("lvPrices"));
    table_->setAccessibleName(QStringLiteral("工价表"));
    table_->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("工种"),
                                       QStringLiteral("单价"), QStringLiteral("起始日期"), QStringLiteral("停用")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    table_->setColumnWidth(ColCode, 60);
    table_->setColumnWidth(ColClass, 100);
    table_->setColumnWidth(ColPrice, 70);
    table_->setColumnWidth(ColFrom, 100);
    table_->setColumnWidth(ColRetired, 50);
    auto* note = new QLabel(
        QStringLiteral("改单价时填上起始日期：从那天起用新单价，之前的日子保持原来的单价。"
                       "用过的工序不能删除，可以设为停用。"),
        this);
    note->setWordWrap(true);
    addButton_ = namedButton(this, "btnAdd", QStringLiteral("增加(&A)"));
    deleteButton_ = namedButton(this, "btnDelete", QStringLiteral("删除(&D)"));
    okButton_ = namedButton(this, "btnOk", QStringLiteral("确定"));
    cancelButton_ = namedButton(this, "btnCancel", QStringLiteral("取消"));
    QHBoxLayout* buttons = listEditButtonRow(addButton_, deleteButton_, okButton_, cancelButton_);
    layout->addWidget(table_, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);
    resize(620, 400);
    connect(addButton_, &QPushButton::clicked, this, &PriceListDialog::addRow);
    connect(deleteButton_, &QPushButton::clicked, this, &PriceListDialog::deleteRows);
    connect(okButton_, &QPushButton::clicked, this, &PriceListDialog::save);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // A new price of a stored item starts on the day the dialog was opened for, not on the day its
    // present price began: the days before keep the price they had.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* changed) {
        // A row being filled gets its price cell before its start-day cell, so cells may still be
        // missing here. New rows find no item in shown_ and are left alone.
        if (changed->column() != ColPrice || !table_->item(changed->row(), ColCode)) return;
        const PriceItem* item = shown_.find(table_->item(changed->row(), ColCode)->data(kPidRole).toInt());
        QTableWidgetItem* from = table_->item(changed->row(), ColFrom);
        if (!item || item->rates.isEmpty() || !from) return;
        // The day moves only forward, and only while it still shows the latest rate's start. With
        // a rate from 1 March and the dialog opened for 1 April, a new price gets 1 April; another
        // day typed by the user stays. Setting the text calls this handler again, but for another
        // column, so it ends at the first test.
        if (from->text() == texts::edDate(item->rates.last().from) && from_ > item->rates.last().from)
            from->setText(texts::edDate(from_));
    });
}

void PriceListDialog::openDialog(const QDate& from) {
    // Must be set before loadList, as appendRow puts this day in rows that have no price yet.
    from_ = from.isValid() ? from : QDate::currentDate();
    removed_.clear();
    table_->setRowCount(0);
    runCommand(shell_.mainWidget(), [this] { loadList(); });
    showOverMain();
    table_->setFocus();
}

void PriceListDialog::loadList() {
    // Job types come first because each row's box is filled from them.
    jobTypes_.clear();
    for (const JobTypeRow& t : loadJobTypes(shell_.db())) jobTypes_.push_back({t.id, t.name});
    shown_ = PriceList::load(shell_.db());
    for (const PriceItem& item : shown_.items()) appendRow(item);
}

void PriceListDialog::appendRow(const PriceItem& item) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    auto* code = new QTableWidgetItem(item.code);
    code->setData(kPidRole, item.pid);
    table_->setItem(row, ColCode, code);
    table_->setItem(row, ColName, new QTableWidgetItem(item.name));
    auto* classBox = new QComboBox(table_);
    classBox->addItem(QStringLiteral("（不限）"), 0);
    for (const auto& [id, name] : jobTypes_) classBox->addItem(name, id);
    // findData gives -1 for a job type that is not in the box; the row then shows the first entry,
    // whose value is 0.
    classBox->setCurrentIndex(std::max(0, classBox->findData(item.classId)));
    table_->setCellWidget(row, ColClass, classBox);
    // The price on the start day shown: for a stored item its latest price and the day it began.
    const PriceRate latest = item.rates.isEmpty() ? PriceRate{from_, 0} : item.rates.last();
    auto* price = new QTableWidgetItem(item.rates.isEmpty() ? QString() : texts::generalNumber(latest.price));
    price->setToolTip(ratesText(item));
    table_->setItem(row, ColPrice, price);
    table_->setItem(row, ColFrom, new QTableWidgetItem(texts::edDate(item.rates.isEmpty() ? from_ : latest.from)));
    auto* retired = new QTableWidgetItem;
    // Without the editable flag the cell offers only its check box and no text entry.
    retired->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    retired->setCheckState(item.retired ? Qt::Checked : Qt::Unchecked);
    table_->setItem(row, ColRetired, retired);
}

void PriceListDialog::addRow() {
    PriceItem item;
    // A suggestion from the number of rows, three rows giving 4; the user can change it, and save
    // checks that it is not taken.
    item.code = QString::number(table_->rowCount() + 1);
    appendRow(item);
    // A new price begins on the day the dialog was opened for.
    table_->item(table_->rowCount() - 1, ColFrom)->setText(texts::edDate(from_));
    table_->setCurrentCell(table_->rowCount() - 1, ColName);
    table_->setFocus();
}

void PriceListDialog::deleteRows() {
    QList<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows()) rows << i.row();
    // Removed from the bottom up, because removing a row moves the ones below it: taking row 2
    // before row 5 would make the second removal hit the old row 6.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows) {
        const int pid = table_->item(row, ColCode)->data(kPidRole).toInt();
        if (pid) removed_ << pid;
        table_->removeRow(row);
    }
}

QVector<PriceListRow> PriceListDialog::rows() const {
    QVector<PriceListRow> out;
    for (int row = 0; row < table_->rowCount(); ++row) {
        const int pid = table_->item(row, ColCode)->data(kPidRole).toInt();
        PriceListRow r;
        // Starting from the loaded item carries its rates along, which savePriceList needs to tell
        // whether the price has changed.
        if (const PriceItem* item = shown_.find(pid)) r.item = *item;
        r.item.pid = pid;
        r.item.code = table_->item(row, ColCode)->text();
        r.item.name = table_->item(row, ColName)->text();
        r.item.classId = static_cast<QComboBox*>(table_->cellWidget(row, ColClass))->currentData().toInt();
        r.item.retired = table_->item(row, ColRetired)->checkState() == Qt::Checked;
        r.priceText = table_->item(row, ColPrice)->text();
        r.from = texts::fromEdDate(table_->item(row, ColFrom)->text().trimmed());
        out.push_back(r);
    }
    return out;
}

void PriceListDialog::save() {
    const QVector<PriceListRow> list = rows();
    // Checked here, before savePriceList does so again, to put the cursor in the faulty cell.
    const PriceListFault fault = checkPriceList(list);
    if (fault.kind != PriceListFault::None) {
        Prompts::question(this, fault.message(), QMessageBox::Ok);
        table_->setCurrentCell(fault.row, fault.kind == PriceListFault::BadPrice ? int(ColPrice)
                                          : fault.kind == PriceListFault::NoDate ? int(ColFrom)
                                          : fault.kind == PriceListFault::EmptyCode || fault.kind == PriceListFault::RepeatedCode
                                              ? int(ColCode)
                                              : int(ColName));
        table_->setFocus();
        return;
    }
    // When the save does not go through, the dialog stays open with the edits in place.
    if (!runCommand(this, [&] { savePriceList(shell_.db(), list, removed_, shown_); })) return;
    accept();
}

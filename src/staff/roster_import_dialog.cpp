/*
 * Shows what a worker table would do to the roster before anything is written. A table from a
 * file, the clipboard or a caller goes through showTable into table_, and checkTable turns it into
 * plan_ and redraws the list, the summary and the import button from that plan. importRows hands
 * over the same plan_ that is on screen. The check runs again when the roster changes while the
 * dialog is visible, and after an import that did not go through.
 */
#include "staff/roster_import_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "store/payroll_file.h"
#include "ui/colors.h"
#include "ui/command.h"
#include "ui/prompts.h"
#include "ui/shell.h"
#include "ui/widgets.h"

namespace {

// A row that stops the import, and one the import changes more than the roster for.
QColor errorRow() {
    return QColor(255, 214, 214);
}
QColor noteRow() {
    return QColor(255, 244, 200);
}

}  // namespace

RosterImportDialog::RosterImportDialog(Shell& shell, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      shell_(shell) {
    setObjectName(QStringLiteral("FormImport"));
    setWindowTitle(QStringLiteral("导入员工"));
    resize(720, 480);

    auto* intro =
        new QLabel(QStringLiteral("从 xlsx 或 CSV 表格导入员工，或在表格程序里选中一块表格、复制后按“粘贴”。"
                                  "标题行要有“姓名”和“工种”两列，“计费方式”和“单价”两列可有可无。"),
                   this);
    intro->setWordWrap(true);
    openButton_ = namedButton(this, "btnOpenFile", QStringLiteral("打开表格文件(&O)…"));
    pasteButton_ = namedButton(this, "btnPaste", QStringLiteral("粘贴(&V)"));

    summaryLabel_ = new QLabel(this);
    summaryLabel_->setObjectName(QStringLiteral("lblImportSummary"));
    summaryLabel_->setWordWrap(true);
    summaryLabel_->setTextFormat(Qt::PlainText);
    methodNote_ = new QLabel(
        QStringLiteral(
            "注意：计费方式和单价不会随名单保存。日常录入里每人的默认计费方式和单价取自他最近一天的记录，"
            "新员工还没有记录；请在录入他第一天的工资时填上，以后就会沿用。"),
        this);
    methodNote_->setObjectName(QStringLiteral("lblMethodNote"));
    methodNote_->setWordWrap(true);
    methodNote_->setStyleSheet(QStringLiteral("color: #8a5a00;"));
    // Stays hidden until checkTable meets a table with 计费方式 or 单价; those values are listed in the
    // rows but not saved with the roster.
    methodNote_->hide();

    rowTable_ = new QTableWidget(0, ColumnCount, this);
    rowTable_->setObjectName(QStringLiteral("lvImport"));
    rowTable_->setAccessibleName(QStringLiteral("要导入的员工"));
    rowTable_->setHorizontalHeaderLabels({QStringLiteral("行"), QStringLiteral("姓名"),
                                          QStringLiteral("工种"), QStringLiteral("计费方式"),
                                          QStringLiteral("单价"), QStringLiteral("检查结果")});
    rowTable_->verticalHeader()->hide();
    rowTable_->verticalHeader()->setDefaultSectionSize(22);
    rowTable_->horizontalHeader()->setStretchLastSection(true);
    rowTable_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rowTable_->setColumnWidth(ColLine, 44);
    rowTable_->setColumnWidth(ColName, 100);
    rowTable_->setColumnWidth(ColJobType, 90);
    rowTable_->setColumnWidth(ColMethod, 80);
    rowTable_->setColumnWidth(ColPrice, 60);
    rowTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rowTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    rowTable_->setWordWrap(false);

    importButton_ = namedButton(this, "btnImportOk", QStringLiteral("导入(&I)"));
    cancelButton_ = namedButton(this, "btnCancel", QStringLiteral("取消"));
    // Off until checkTable has a plan whose canImport is true.
    importButton_->setEnabled(false);

    auto* sources = new QHBoxLayout;
    sources->addWidget(openButton_);
    sources->addWidget(pasteButton_);
    sources->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(importButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(sources);
    layout->addWidget(summaryLabel_);
    layout->addWidget(methodNote_);
    layout->addWidget(rowTable_, 1);
    layout->addLayout(buttons);

    connect(openButton_, &QPushButton::clicked, this, &RosterImportDialog::openFile);
    connect(pasteButton_, &QPushButton::clicked, this, &RosterImportDialog::pasteTable);
    connect(importButton_, &QPushButton::clicked, this, &RosterImportDialog::importRows);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Another window that adds a worker or a job type changes what this table would do.
    connect(&shell_.file(), &PayrollFile::rosterChanged, this, [this] {
        // A hidden dialog needs no check, since openDialog clears the table before it opens. A
        // signal raised by the import itself is passed over too: its new names would now be found
        // on the roster and counted as errors.
        if (isVisible() && !writing_ && !table_.rows.isEmpty()) checkTable();
    });
}

void RosterImportDialog::openDialog() {
    showTable({});
    // Has to come after showTable, whose check writes the summary itself and leaves it blank for a
    // table with neither rows nor error.
    summaryLabel_->setText(QStringLiteral("还没有选择表格。"));
    open();
}

void RosterImportDialog::openFile() {
    const QString path =
        Prompts::openFileName(this, QStringLiteral("表格 (*.xlsx *.csv *.txt);;所有文件 (*)"));
    // Without a path the table shown before stays as it is.
    if (path.isEmpty()) return;
    showTable(readTableFile(path));
}

void RosterImportDialog::pasteTable() {
    // Whatever the reader returns, an error included, replaces the table on screen.
    showTable(readPastedTable(QGuiApplication::clipboard()->text()));
}

void RosterImportDialog::showTable(const TableRead& read) {
    // The copy lets the same rows be checked again later without reading the source; edits made in
    // the file since then show up only when it is opened again.
    table_ = read;
    checkTable();
}

void RosterImportDialog::checkTable() {
    // Emptied first, so that a check that fails before its assignment leaves a plan without rows,
    // which cannot be imported, and not the plan of an earlier table.
    plan_ = {};
    // A read error takes the place of the plan's own error, so the summary and canImport need to
    // look at one field only. A table with no error and no rows skips the database.
    if (!table_.error.isEmpty())
        plan_.error = table_.error;
    else if (!table_.rows.isEmpty())
        runCommand(this, [this] { plan_ = planImport(shell_.db(), table_.rows); });

    rowTable_->setRowCount(0);
    rowTable_->setRowCount(int(plan_.rows.size()));
    for (int r = 0; r < plan_.rows.size(); ++r) {
        const ImportRow& row = plan_.rows[r];
        // Errors come before notes, so a row that has both names first what stops it.
        const QStringList check = row.errors + row.notes;
        const QString texts[ColumnCount] = {
            QString::number(row.line),       row.name, row.jobType, row.method, row.price,
            check.join(QStringLiteral("；"))};
        // An error outranks a note: a row with one of each gets the error colour.
        const QColor ground = !row.errors.isEmpty()  ? errorRow()
                              : !row.notes.isEmpty() ? noteRow()
                                                     : colors::rowBackground(r, false);
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setBackground(ground);
            if (c == ColCheck && !row.errors.isEmpty()) item->setForeground(QColor(170, 0, 0));
            rowTable_->setItem(r, c, item);
        }
    }

    QString summary;
    if (!plan_.error.isEmpty()) {
        summary = plan_.error;
    } else if (!plan_.rows.isEmpty()) {
        // With 12 rows of which 2 have errors, the text names 12 and 2 and the button stays off;
        // with none bad it names 12 and the button goes on.
        const int bad = plan_.errorRows();
        summary = bad > 0 ? QStringLiteral(
                                "共 %1 名员工，其中 %2 行有问题（红色），改好表格后再导入；"
                                "有问题时一个也不导入。")
                                .arg(plan_.rows.size())
                                .arg(bad)
                          : QStringLiteral("共 %1 名员工，可以导入。").arg(plan_.rows.size());
        // Added to either wording, so the new job types are also named while some rows still have
        // errors.
        if (!plan_.newJobTypes.isEmpty())
            summary += QStringLiteral("将新建工种：%1。").arg(plan_.newJobTypes.join(QStringLiteral("、")));
    }
    summaryLabel_->setText(summary);
    methodNote_->setVisible(plan_.hasMethodColumns);
    importButton_->setEnabled(plan_.canImport());
    // The first row with a problem is the one to look at.
    for (int r = 0; r < plan_.rows.size(); ++r) {
        if (plan_.rows[r].errors.isEmpty()) continue;
        rowTable_->scrollToItem(rowTable_->item(r, ColName));
        break;
    }
}

void RosterImportDialog::importRows() {
    QVector<int> ids;
    // importRoster reads plan_ by reference. A rosterChanged arriving before it returns would
    // otherwise let checkTable replace the plan under it.
    writing_ = true;
    const bool written = runCommand(this, [&] { ids = importRoster(shell_.db(), plan_); });
    writing_ = false;
    // The dialog stays open and table_ is kept, so the rows can be checked against the changed
    // roster without choosing the table again.
    if (!written) {
        // What changed in between is shown at once.
        checkTable();
        return;
    }
    // The dialog closes before imported is emitted, so receivers run with it already hidden.
    accept();
    shell_.setStatusText(QStringLiteral("已导入员工%1人。").arg(ids.size()));
    emit imported(ids);
}

/*
 * Lists the change log for a date range, a worker and a kind, and exports it to a workbook.
 * filter() turns the controls into the query for both showLog and exportLog, so an export follows
 * the controls as they stand and not the rows on screen. cells() gives both the same texts, in the
 * order of columns(). openWindow refills the worker box before the first read because the filter
 * depends on its selection. Database reads run inside runCommand.
 */
#include "maint/change_log_window.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/texts.h"
#include "reports/writers.h"
#include "ui/command.h"
#include "ui/date_box.h"
#include "ui/prompts.h"
#include "ui/shell.h"
#include "ui/widgets.h"

namespace {

// Headings for both the list and the exported sheet; their order must match that of cells().
const QStringList& columns() {
    static const QStringList names{QStringLiteral("时间"), QStringLiteral("操作人"), QStringLiteral("类型"),
                                   QStringLiteral("员工"), QStringLiteral("日期"), QStringLiteral("内容"),
                                   QStringLiteral("原值"), QStringLiteral("新值")};
    return names;
}

// An entry whose worker has no name shows the number instead, so id 17 becomes （编号 17）. Without a
// positive id, or without a valid day, the cell stays blank.
QStringList cells(const changelog::Row& r) {
    return {r.at,
            r.who,
            r.kind,
            r.workerId > 0 ? (r.workerName.isEmpty() ? QStringLiteral("（编号 %1）").arg(r.workerId) : r.workerName)
                           : QString(),
            r.day.isValid() ? texts::edDate(r.day) : QString(),
            r.field,
            r.oldValue,
            r.newValue};
}

}  // namespace

// Builds the controls without reading the database; the worker box stays empty until openWindow
// fills it.
ChangeLogWindow::ChangeLogWindow(Shell& shell, QWidget* parent) : QDialog(parent), shell_(shell) {
    setObjectName(QStringLiteral("dlgChangeLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    resize(980, 560);
    auto* col = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    fromBox_ = new DateBox(this);
    fromBox_->setObjectName(QStringLiteral("dtpLogFrom"));
    fromBox_->setAccessibleName(QStringLiteral("操作日期从"));
    toBox_ = new DateBox(this);
    toBox_->setObjectName(QStringLiteral("dtpLogTo"));
    toBox_->setAccessibleName(QStringLiteral("操作日期至"));
    workerBox_ = new QComboBox(this);
    workerBox_->setObjectName(QStringLiteral("cboLogWorker"));
    workerBox_->setMinimumWidth(110);
    workerBox_->setAccessibleName(QStringLiteral("员工"));
    kindBox_ = new QComboBox(this);
    kindBox_->setObjectName(QStringLiteral("cboLogKind"));
    kindBox_->setAccessibleName(QStringLiteral("类型"));
    // Must stay the first entry: filter() takes index 0 as no restriction on the kind.
    kindBox_->addItem(QStringLiteral("全部类型"));
    kindBox_->addItems(changelog::kinds());
    findButton_ = namedButton(this, "btnLogFind", QStringLiteral("查询"));
    exportButton_ = namedButton(this, "btnLogExport", QStringLiteral("导出"));
    bar->addWidget(new QLabel(QStringLiteral("操作日期 :"), this));
    bar->addWidget(fromBox_);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(toBox_);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("员工 :"), this));
    bar->addWidget(workerBox_);
    bar->addWidget(new QLabel(QStringLiteral("类型 :"), this));
    bar->addWidget(kindBox_);
    bar->addSpacing(12);
    bar->addWidget(findButton_);
    bar->addWidget(exportButton_);
    bar->addStretch(1);
    col->addLayout(bar);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lvLog"));
    list_->setAccessibleName(QStringLiteral("操作日志列表"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);
    list_->setHeaderLabels(columns());
    list_->header()->setStretchLastSection(true);
    // Seven widths for eight columns: the last one, 新值, stretches over what is left.
    const int widths[] = {140, 70, 70, 70, 90, 170, 150};
    for (int i = 0; i < 7; ++i) list_->setColumnWidth(i, widths[i]);
    col->addWidget(list_, 1);
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName(QStringLiteral("lblLogCount"));
    col->addWidget(countLabel_);

    const QDate today = AppClock::today();
    // Set before the signals are connected, so presetting the range cannot start a read. On 15
    // March the range begins on 15 February.
    fromBox_->setDate(today.addMonths(-1));
    toBox_->setDate(today);
    connect(findButton_, &QPushButton::clicked, this, &ChangeLogWindow::showLog);
    connect(exportButton_, &QPushButton::clicked, this, &ChangeLogWindow::exportLog);
    // activated comes only from a choice by the user, so clearing and refilling the worker box in
    // openWindow does not run the query.
    connect(workerBox_, &QComboBox::activated, this, &ChangeLogWindow::showLog);
    connect(kindBox_, &QComboBox::activated, this, &ChangeLogWindow::showLog);
    connect(fromBox_, &DateBox::dateChosen, this, &ChangeLogWindow::showLog);
    connect(toBox_, &DateBox::dateChosen, this, &ChangeLogWindow::showLog);
}

changelog::Filter ChangeLogWindow::filter() const {
    // An empty worker box has no current data, which toInt turns into 0, the same value as 全部员工.
    return {fromBox_->date(), toBox_->date(), workerBox_->currentData().toInt(),
            kindBox_->currentIndex() > 0 ? kindBox_->currentText() : QString()};
}

// Also serves a window that is already open: the workers and the rows are read again and the
// window comes to the front.
void ChangeLogWindow::openWindow() {
    runCommand(parentWidget(), [this] {
        // Read before clear(), which discards the selection. If that worker is no longer listed,
        // findData gives -1 and max turns it into 0, the entry for all workers.
        const int chosen = workerBox_->currentData().toInt();
        workerBox_->clear();
        workerBox_->addItem(QStringLiteral("全部员工"), 0);
        for (const auto& [id, name] : changelog::workers(shell_.db())) workerBox_->addItem(name, id);
        workerBox_->setCurrentIndex(std::max(0, workerBox_->findData(chosen)));
    });
    // Runs after the worker box is restored, since filter() reads the selection from it.
    showLog();
    show();
    raise();
    activateWindow();
}

void ChangeLogWindow::showLog() {
    runCommand(this, [this] {
        // One row more than is shown is requested, only to learn whether there are more. If kShown
        // were 500, a result of 501 rows would show 500 and the note to narrow the range, while
        // exactly 500 would show the plain count.
        const QVector<changelog::Row> rows = changelog::read(shell_.db(), filter(), kShown + 1);
        // Cleared only once the read has returned, so a read that throws leaves the previous rows
        // and count standing.
        list_->clear();
        QList<QTreeWidgetItem*> items;
        for (int i = 0; i < rows.size() && i < kShown; ++i) items << new QTreeWidgetItem(cells(rows[i]));
        list_->addTopLevelItems(items);
        countLabel_->setText(rows.size() > kShown
                                 ? QStringLiteral("显示最新的 %1 条；请缩小日期范围，或导出全部。").arg(kShown)
                                 : QStringLiteral("共 %1 条").arg(rows.size()));
    });
}

// The target is settled first, then the rows are read, and the file is written last; leaving at an
// earlier step writes nothing.
void ChangeLogWindow::exportLog() {
    QString path =
        Prompts::saveFileName(this, QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("操作日志.xlsx"));
    if (path.isEmpty()) return;
    // The ending is added, not exchanged: log becomes log.xlsx and log.xls becomes log.xls.xlsx,
    // while log.XLSX stays as it is.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");
    // Checked after the ending is added, because the name may then be that of another file than
    // the one chosen. Any answer but Yes ends the export.
    if (QFileInfo::exists(path) &&
        Prompts::question(this, QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path)),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QVector<QVariantList> rows;
    // A sheet holds a little over a million rows.
    constexpr int kSheetRows = 1'048'575;
    // The row limit is one below Excel's 1,048,576, which leaves a row for the headings. If the
    // command fails, the export ends before the file is touched.
    if (!runCommand(this, [&] {
            for (const changelog::Row& r : changelog::read(shell_.db(), filter(), kSheetRows)) {
                QVariantList row;
                for (const QString& c : cells(r)) row << c;
                rows << row;
            }
        }))
        return;
    // The result is the error text, empty when the file was written.
    const QString failed = report::writeTableXlsx(QStringLiteral("操作日志"), columns(), rows, path);
    if (!failed.isEmpty()) {
        Prompts::error(this, failed);
        return;
    }
    // The path is inserted last, so a %1 or %2 within a file name is not taken for a placeholder.
    shell_.setStatusText(QStringLiteral("已导出操作日志 %1 条到 %2").arg(rows.size()).arg(QDir::toNativeSeparators(path)));
}

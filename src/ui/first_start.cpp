/*
 * Lays a panel with the first steps over a host widget while the file counts no active worker. The
 * constructor builds the panel hidden and ties refresh() to the file's two change signals;
 * refresh() counts the job types and workers, picks the text and shows or hides the panel. The
 * buttons do nothing here but pass their clicks on as signals. The event filter keeps the panel as
 * large as the host.
 */
#include "ui/first_start.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/database.h"
#include "store/payroll_file.h"
#include "ui/shell.h"
#include "ui/widgets.h"

FirstStartGuide::FirstStartGuide(Shell& shell, QWidget* host, const char* objectName, const QString& lead)
    : QWidget(host), shell_(shell), lead_(lead) {
    setObjectName(QString::fromLatin1(objectName));
    setAutoFillBackground(true);
    auto* title = new QLabel(QStringLiteral("第一次使用"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("lblFirstStart"));
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    text_->setMaximumWidth(520);

    QPushButton* jobTypes = namedButton(this, "btnFirstJobTypes", QStringLiteral("1. 工种设置"));
    QPushButton* addWorker = namedButton(this, "btnFirstAddWorker", QStringLiteral("2. 增加员工"));
    QPushButton* import = namedButton(this, "btnFirstImport", QStringLiteral("或：导入员工名单"));
    QPushButton* demo =
        namedButton(this, "btnFirstDemo", QStringLiteral("打开演示数据（另存一份，不动你的数据）"));
    connect(jobTypes, &QPushButton::clicked, this, &FirstStartGuide::jobTypesRequested);
    connect(addWorker, &QPushButton::clicked, this, &FirstStartGuide::addWorkerRequested);
    connect(import, &QPushButton::clicked, this, &FirstStartGuide::importRequested);
    connect(demo, &QPushButton::clicked, this, &FirstStartGuide::demoRequested);

    auto* buttons = new QGridLayout;
    buttons->addWidget(jobTypes, 0, 0);
    buttons->addWidget(addWorker, 0, 1);
    buttons->addWidget(import, 1, 0, 1, 2);
    buttons->addWidget(demo, 2, 0, 1, 2);
    auto* column = new QVBoxLayout;
    column->addWidget(title);
    column->addWidget(text_);
    column->addSpacing(8);
    column->addLayout(buttons);
    auto* centre = new QGridLayout(this);
    centre->addLayout(column, 1, 1);
    centre->setRowStretch(0, 1);
    centre->setRowStretch(2, 2);
    centre->setColumnStretch(0, 1);
    centre->setColumnStretch(2, 1);

    // The panel sits in no layout of the host, so it has to watch the host's resize events to keep
    // covering it.
    host->installEventFilter(this);
    setGeometry(host->rect());
    // Nothing is read yet: the panel stays hidden until refresh() is called or one of the two
    // signals below arrives.
    hide();
    connect(&shell_.file(), &PayrollFile::rosterChanged, this, &FirstStartGuide::refresh);
    connect(&shell_.file(), &PayrollFile::fileReplaced, this, &FirstStartGuide::refresh);
}

void FirstStartGuide::refresh() {
    int jobTypes = 0;
    int workers = 0;
    // The pages report a file they cannot read themselves; the guide then simply stays away.
    try {
        // Both counts come back in one row. Workers listed in worker_left are not counted, so a
        // file with three workers who have all left gives 0 and shows the guide.
        Query q = shell_.db().query(
            QStringLiteral("SELECT (SELECT count(*) FROM worker_class),"
                           " (SELECT count(*) FROM worker WHERE id NOT IN (SELECT id FROM worker_left))"));
        if (q.next()) {
            jobTypes = q.integer(0);
            workers = q.integer(1);
        } else {
            // -1 stands for an unknown count; being other than 0, it hides the guide just as a
            // filled roster does.
            workers = -1;
        }
    } catch (const DbError&) {
        workers = -1;
    }
    if (workers != 0) {
        hide();
        return;
    }
    const QString next =
        jobTypes == 0
            ? QStringLiteral(
                  "先在“工种设置”里列出车间的工种（如车工、裁剪、包装），再逐个增加员工；"
                  "名单已在表格里的，可以直接导入（xlsx 或 CSV，要有“姓名”和“工种”两列）。")
            : QStringLiteral("已有 %1 个工种，还没有员工。请增加员工，或从表格导入员工名单。").arg(jobTypes);
    text_->setText(lead_ + QStringLiteral("\n\n") + next +
                   QStringLiteral("\n\n想先看看程序怎么用，可以打开一份演示数据：它在另一个窗口里打开，"
                                  "存放在单独的临时文件中，不会改动你的数据。"));
    setGeometry(parentWidget()->rect());
    // Puts the panel above siblings that were added to the host after it.
    raise();
    show();
}

bool FirstStartGuide::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // The event is only watched: the base class returns false, so the host still handles its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

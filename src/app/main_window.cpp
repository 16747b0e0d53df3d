#include "app/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/connection_dialog.h"
#include "app_version.h"
#include "daily/daily_page.h"
#include "daily/row_editor.h"
#include "maint/help_window.h"
#include "settle/settle_page.h"
#include "staff/staff_list.h"
#include "staff/staff_page.h"
#include "staff/worker_dialog.h"
#include "core/clock.h"
#include "store/data_location.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "ui/command.h"
#include "ui/icons.h"
#include "ui/prompts.h"

namespace {

QToolButton* topButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                       const QString& picture) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setAccessibleName(caption);
    b->setAccessibleDescription(hint);
    b->setIcon(icons::topBar(picture));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(52, 49);
    // Like the page buttons, the top bar never takes the keyboard focus from the lists.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

MainWindow::MainWindow(const Location& location, QWidget* parent, bool openElsewhere)
    : QMainWindow(parent), file_(std::make_unique<PayrollFile>(location)) {
    if (openElsewhere) file_->db().setReadOnlyBecauseOpenElsewhere();
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Varelt工资管理 ") + QString::fromLatin1(kAppVersion));
    resize(916, 604);

    staffPage_ = new StaffPage(*this, this);
    dailyPage_ = new DailyPage(*this, this);
    settlePage_ = new SettlePage(*this, this);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildTopBar());

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setHandleWidth(6);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildLeftBar());

    auto* pageArea = new QWidget(splitter);
    pageArea->setObjectName(QStringLiteral("pnlPages"));
    auto* pages = new QVBoxLayout(pageArea);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    pages->addWidget(staffPage_->toolbar());
    pages->addWidget(staffPage_->staffList(), 1);
    pages->addWidget(dailyPage_->toolbar());
    pages->addWidget(dailyPage_->body(), 1);
    pages->addWidget(settlePage_->toolbar());
    pages->addWidget(settlePage_->body(), 1);
    splitter->addWidget(pageArea);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({147, 763});
    outer->addWidget(splitter, 1);
    setCentralWidget(central);

    statusText_ = new QLabel(this);
    statusText_->setTextFormat(Qt::PlainText);
    statusText_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(statusText_, 1);
    // Where the data lives, for a user who looks for the file (it may be in the user's data folder).
    auto* fileText = new QLabel(file_->db().engine().locationLine(), this);
    fileText->setObjectName(QStringLiteral("lblDataFile"));
    fileText->setTextFormat(Qt::PlainText);
    fileText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addPermanentWidget(fileText);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->installEventFilter(this);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("pb1"));
    progressBar_->setRange(0, 100);
    progressBar_->setTextVisible(false);
    progressBar_->setAccessibleName(QStringLiteral("进度"));
    progressBar_->hide();

    showPage(Page::Staff);

    // The dates are set before the file opens, so that the pages' reloads on opening use them.
    const QDateTime now = AppClock::now();
    dailyPage_->setInitialDate(now);
    settlePage_->setInitialRange(QDate(now.date().year(), now.date().month(), 1), now.date());

    createDialogs();
    createCommands();
    // A file that opens but cannot be written is said at once, before a day is typed that cannot be
    // saved; the data still shows.
    if (runCommand(this, [this] { connection::openAskingPassword(*file_, this); })) {
        const QString warning = file_->writeWarning();
        if (!warning.isEmpty()) Prompts::error(this, warning);
        keepAutomaticBackup(false);
        // A day typed but never saved in an earlier run (a crash, a power cut, the end of the session).
        if (dailyPage_->offerDraft()) showDailyPage();
    }
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::buildTopBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlTop"));
    bar->setFixedHeight(53);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(2);
    helpButton_ = topButton(bar, "btn3", QStringLiteral("帮助"), QStringLiteral("帮助及视频演示"),
                            QStringLiteral("help"));
    closeButton_ = topButton(bar, "btnClose", QStringLiteral("关闭"), QStringLiteral("退出工资系统"),
                             QStringLiteral("close"));
    compactButton_ = topButton(bar, "btnZip", QStringLiteral("压缩"), QStringLiteral("压缩优化数据库"),
                               QStringLiteral("zip"));
    backupButton_ = topButton(bar, "btnBack", QStringLiteral("备份"), QStringLiteral("备份数据库"),
                              QStringLiteral("backup"));
    restoreButton_ = topButton(bar, "btnRe", QStringLiteral("恢复"), QStringLiteral("恢复数据库"),
                               QStringLiteral("restore"));
    row->addWidget(helpButton_);
    row->addWidget(closeButton_);
    row->addWidget(separator(bar));
    row->addWidget(compactButton_);
    row->addWidget(backupButton_);
    row->addWidget(restoreButton_);
    connectButton_ = topButton(bar, "btnConnect", QStringLiteral("连接"),
                               QStringLiteral("连接设置：本机文件或服务器"), QStringLiteral("restore"));
    row->addWidget(connectButton_);
    row->addWidget(separator(bar));
    row->addStretch(1);
    auto* logo = new QLabel(bar);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(icons::topBar(QStringLiteral("logo")).pixmap(40, 40));
    logo->setAccessibleName(QStringLiteral("Varelt工资"));
    row->addWidget(logo);
    connect(closeButton_, &QToolButton::clicked, this, &MainWindow::close);
    connect(connectButton_, &QToolButton::clicked, this, &MainWindow::chooseConnection);
    connect(helpButton_, &QToolButton::clicked, this, [this] { showHelp(this, data_location::helpFile()); });
    return bar;
}

QWidget* MainWindow::buildLeftBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlLeft"));
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    bar->setPalette(pal);
    bar->setMinimumWidth(130);
    auto* col = new QVBoxLayout(bar);
    col->setContentsMargins(13, 12, 13, 12);
    col->setSpacing(8);
    pageButtons_ = new QButtonGroup(this);
    pageButtons_->setExclusive(true);
    const char* names[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3"};
    const QString labels[] = {QStringLiteral("员工管理"), QStringLiteral("日常录入"),
                              QStringLiteral("结算打印")};
    QToolButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFixedSize(120, 50);
        b->setIcon(QIcon(icons::pageButton(labels[i], i)));
        b->setIconSize(QSize(120, 50));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setAccessibleName(labels[i]);
        // The pages by the keyboard too: Alt+1, Alt+2, Alt+3, which no caption's Alt key takes.
        b->setShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(Qt::Key_1 + i))));
        b->setToolTip(QStringLiteral("%1 (Alt+%2)").arg(labels[i]).arg(i + 1));
        b->setFocusPolicy(Qt::NoFocus);
        pageButtons_->addButton(b, i);
        col->addWidget(b);
        buttons[i] = b;
    }
    col->addStretch(1);
    staffPageButton_ = buttons[0];
    dailyPageButton_ = buttons[1];
    settlePageButton_ = buttons[2];
    staffPageButton_->setChecked(true);
    // toggled, not clicked: a screen reader's toggle action switches the page too.
    connect(staffPageButton_, &QToolButton::toggled, this, [this](bool on) {
        if (on) showStaffPage();
    });
    // Pressed again while the staff page shows: it forgets its pressed worker and refreshes the status.
    connect(staffPageButton_, &QToolButton::clicked, this, [this] {
        if (page_ != Page::Staff) return;
        forgetPressedRows();
        setStatusText(QStringLiteral("进入员工管理界面，共有员工%1人。").arg(staffPage_->workerCount()));
    });
    connect(dailyPageButton_, &QToolButton::toggled, this, [this](bool on) {
        if (on) showDailyPage();
    });
    connect(settlePageButton_, &QToolButton::toggled, this, [this](bool on) {
        if (on) showSettlePage();
    });
    return bar;
}

void MainWindow::setStatusText(const QString& text) {
    statusText_->setText(text);
}
QString MainWindow::statusText() const {
    return statusText_->text();
}

void MainWindow::showPage(Page page) {
    page_ = page;
    staffPage_->toolbar()->setVisible(page == Page::Staff);
    staffPage_->staffList()->setVisible(page == Page::Staff);
    dailyPage_->toolbar()->setVisible(page == Page::Daily);
    dailyPage_->body()->setVisible(page == Page::Daily);
    settlePage_->toolbar()->setVisible(page == Page::Settle);
    settlePage_->body()->setVisible(page == Page::Settle);
    QToolButton* down = page == Page::Staff   ? staffPageButton_
                        : page == Page::Daily ? dailyPageButton_
                                              : settlePageButton_;
    down->setChecked(true);
}

bool MainWindow::leaveDailyPage() {
    if (page_ != Page::Daily) return true;
    bool leave = false;
    runCommand(this, [&] { leave = dailyPage_->mayLeave(this); });
    if (!leave) dailyPageButton_->setChecked(true);
    return leave;
}

void MainWindow::forgetPressedRows() {
    staffPage_->forgetPressedWorker();
    dailyPage_->editor()->forgetPressedRow();
    settlePage_->forgetPressedRow();
}

void MainWindow::showStaffPage() {
    if (page_ == Page::Staff) return;
    forgetPressedRows();
    if (!leaveDailyPage()) return;
    showPage(Page::Staff);
    setStatusText(QStringLiteral("进入员工管理界面，共有员工%1人。").arg(staffPage_->workerCount()));
}

void MainWindow::showDailyPage() {
    if (page_ == Page::Daily) return;
    forgetPressedRows();
    // The page shows even when its load fails, so the user sees where the error came from.
    runCommand(this, [this] { dailyPage_->enterPage(); });
    showPage(Page::Daily);
}

void MainWindow::showSettlePage() {
    if (page_ == Page::Settle) return;
    forgetPressedRows();
    if (!leaveDailyPage()) return;
    runCommand(this, [this] { settlePage_->enterPage(); });
    showPage(Page::Settle);
    setStatusText(QStringLiteral("进入结算打印界面，可以打印工资发放表、员工的个人明细表"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    bool leave = page_ != Page::Daily;
    if (!leave) runCommand(this, [&] { leave = dailyPage_->mayLeave(this); });
    if (!leave) {
        event->ignore();
        return;
    }
    keepAutomaticBackup(true);
    QMainWindow::closeEvent(event);
}

void MainWindow::placeProgressBar() {
    progressBar_->setGeometry(0, statusBar()->geometry().top(), width() - 5, 22);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeProgressBar();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The layout moves the status bar after the window's own resize event; follow it.
    if (watched == statusBar() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeProgressBar();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && workerDialog_ &&
        workerDialog_->isVisible())
        workerDialog_->hide();
}

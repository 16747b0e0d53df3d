/*
 * Builds the main window around three pages and controls the way from one to another. The page
 * buttons and the page stack share one index order, and a switch runs through showPage(), which
 * asks the current page before it enters the next. The constructor sets up pages, dates, dialogs
 * and commands first and opens the payroll file last, so everything is connected when data
 * arrives. Closing the window asks the current page the same question and then makes the automatic
 * backup.
 */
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
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/connection_dialog.h"
#include "app_version.h"
#include "daily/daily_page.h"
#include "maint/help_window.h"
#include "settle/settle_page.h"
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
    // The height fills the top bar exactly: 53 less a margin of 2 above and below is 49.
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
    // Has to come before the file is opened at the end of this constructor. main() passes
    // openElsewhere when the user goes on although another copy holds the file.
    if (openElsewhere) file_->db().setReadOnlyBecauseOpenElsewhere();
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Varelt工资管理 ") + QString::fromLatin1(kAppVersion));
    // Wide enough for the settlement page's three panes with every column of both lists, 说明 included, and
    // its button rows with the totals beside them; never beyond the screen it opens on (room kept for the
    // window's frame).
    const QSize room = screen()->availableGeometry().size() - QSize(16, 48);
    // With 1366 x 768 available, room is 1350 x 720 and the window opens at 1280 x 720.
    resize(QSize(1280, 760).boundedTo(room));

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
    // The handlers connected in buildLeftBar() use pages_, which is set only below, so no page
    // button may be checked before the stack is filled.
    splitter->addWidget(buildLeftBar());

    // The buttons of the left bar go with the pages in this order.
    pages_ = new QStackedWidget(splitter);
    pages_->setObjectName(QStringLiteral("pnlPages"));
    pages_->addWidget(staffPage_);
    pages_->addWidget(dailyPage_);
    pages_->addWidget(settlePage_);
    splitter->addWidget(pages_);
    // Width gained by enlarging the window goes to the pages, not to the left bar.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({147, 763});
    outer->addWidget(splitter, 1);
    setCentralWidget(central);

    statusText_ = new QLabel(this);
    // Messages appear literally; QLabel's automatic format would render text that looks like
    // markup.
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

    // A child of the window and in no layout: placeProgressBar() lays it over the status bar by
    // hand.
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("pb1"));
    progressBar_->setRange(0, 100);
    progressBar_->setTextVisible(false);
    progressBar_->setAccessibleName(QStringLiteral("进度"));
    progressBar_->hide();

    // The stack starts on its first page, the staff page. Checking its button calls showPage()
    // with the page already current, which returns at once, so enter() is not called here.
    pageButtons_->button(pages_->currentIndex())->setChecked(true);

    // The dates are set before the file opens, so that the pages' reloads on opening use them.
    const QDateTime now = AppClock::now();
    dailyPage_->setInitialDate(now);
    // From the first of the month to today: on 17 May the range is 1 May to 17 May.
    settlePage_->setInitialRange(QDate(now.date().year(), now.date().month(), 1), now.date());

    createDialogs();
    // Connects the buttons made in buildTopBar() and the payroll file's signals, so it stands
    // between the two: a signal sent while the file opens would otherwise be missed. It also makes
    // maintenance_, which keepAutomaticBackup() uses.
    createCommands();
    // A file that opens but cannot be written is said at once, before a day is typed that cannot be
    // saved; the data still shows.
    if (runCommand(this, [this] { connection::openAskingPassword(*file_, this); })) {
        // Reached only when the file opened. After a failed or cancelled opening the window still
        // comes up, but without a backup or the offer of a draft.
        const QString warning = file_->writeWarning();
        if (!warning.isEmpty()) Prompts::error(this, warning);
        keepAutomaticBackup(false);
        // A day typed but never saved in an earlier run (a crash, a power cut, the end of the session).
        if (dailyPage_->offerDraft()) showDailyPage();
    }
}

// Defined here, where PayrollFile is a complete type, as unique_ptr needs to delete it. Members go
// before the base class, so file_ is already gone when Qt deletes the child pages and dialogs.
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
    logButton_ = topButton(bar, "btnLog", QStringLiteral("操作日志"), QStringLiteral("查看和导出操作日志"),
                           QStringLiteral("log"));
    row->addWidget(logButton_);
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
    // The buttons for compacting, backup, restore and the log are connected in createCommands(),
    // which makes the objects they call. Closing by this button passes through closeEvent() like
    // any other close.
    connect(closeButton_, &QToolButton::clicked, this, &MainWindow::close);
    connect(connectButton_, &QToolButton::clicked, this, &MainWindow::chooseConnection);
    connect(helpButton_, &QToolButton::clicked, this, [this] { showHelp(this, data_location::helpFile()); });
    return bar;
}

QWidget* MainWindow::buildLeftBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlLeft"));
    // Without this the white set below would not be painted, as a plain child widget lets its
    // parent show through.
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    bar->setPalette(pal);
    bar->setMinimumWidth(130);
    auto* col = new QVBoxLayout(bar);
    // A button of 120 and two margins of 13 make 146, just within the 147 the splitter starts
    // with.
    col->setContentsMargins(13, 12, 13, 12);
    col->setSpacing(8);
    pageButtons_ = new QButtonGroup(this);
    pageButtons_->setExclusive(true);
    const char* names[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3"};
    const QString labels[] = {QStringLiteral("员工管理"), QStringLiteral("日常录入"),
                              QStringLiteral("结算打印")};
    // i is the button's id, the page's index in the stack and, plus one, the Alt digit: i = 1 is
    // 日常录入, pages_->widget(1) and Alt+2. A new page needs the same place in all of them.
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
    }
    col->addStretch(1);
    // toggled, not clicked: a screen reader's toggle action switches the page too.
    connect(pageButtons_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // A switch toggles two buttons, the old one off and the new one on; only the second
        // chooses a page.
        if (on) showPage(static_cast<Page*>(pages_->widget(id)));
    });
    // Clicking the current page's button toggles nothing in an exclusive group, so only clicked
    // reports it. toggled comes before clicked, so after a successful switch by mouse the new page
    // gets this call too.
    connect(pageButtons_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == pages_->currentIndex()) currentPage()->pressedAgain();
    });
    return bar;
}

void MainWindow::setStatusText(const QString& text) {
    statusText_->setText(text);
}
QString MainWindow::statusText() const {
    return statusText_->text();
}

// The cast holds because the constructor puts nothing but pages into the stack.
Page* MainWindow::currentPage() const {
    return static_cast<Page*>(pages_->currentWidget());
}

bool MainWindow::mayLeaveCurrentPage() {
    // Stays false when mayLeave() throws inside runCommand(), so an error keeps the user on the
    // page and the window open.
    bool leave = false;
    runCommand(this, [&] { leave = currentPage()->mayLeave(this); });
    return leave;
}

bool MainWindow::showPage(Page* page) {
    if (page == currentPage()) return true;
    // Done before the question, so the pressed rows are forgotten even when the switch is then
    // refused.
    for (int i = 0; i < pages_->count(); ++i) static_cast<Page*>(pages_->widget(i))->forgetPressedRow();
    if (!mayLeaveCurrentPage()) {
        // The clicked button is already checked, so the mark is put back on the page that stays.
        // This calls showPage() again for the current page, which returns at its first line.
        pageButtons_->button(pages_->currentIndex())->setChecked(true);
        return false;
    }
    // Runs while the old page still shows, so the new one is filled before it appears. The result
    // is not used: the page is shown even when enter() fails.
    runCommand(this, [page] { page->enter(); });
    pages_->setCurrentWidget(page);
    // Moves the mark when the switch came from code and not from a button. It must follow
    // setCurrentWidget(): otherwise the toggled signal would start the same switch again and ask a
    // second time.
    pageButtons_->button(pages_->currentIndex())->setChecked(true);
    const QString status = page->enteredStatus();
    // A page without a status of its own leaves the previous text standing.
    if (!status.isEmpty()) setStatusText(status);
    return true;
}

void MainWindow::showStaffPage() {
    showPage(staffPage_);
}
void MainWindow::showDailyPage() {
    showPage(dailyPage_);
}
void MainWindow::showSettlePage() {
    showPage(settlePage_);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!mayLeaveCurrentPage()) {
        // An ignored event makes close() return false, which chooseConnection() relies on to start
        // no second program.
        event->ignore();
        return;
    }
    // After the question, so that a day saved in answering it is in the copy.
    keepAutomaticBackup(true);
    QMainWindow::closeEvent(event);
}

void MainWindow::placeProgressBar() {
    // The window is the parent of both bars, so the status bar's top can be used as it is. At a
    // width of 1280 the progress bar is 1275 wide.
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
    // The event is only watched, not consumed, so the status bar still handles it.
    return QMainWindow::eventFilter(watched, event);
}

// Going back to the main window puts an open worker dialog away. hide() does not send
// QDialog::finished, so the staff page's focusList() is not called on this path. The pointer is
// tested because the dialog is made only in createDialogs(), later than the window itself.
void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && workerDialog_ &&
        workerDialog_->isVisible())
        workerDialog_->hide();
}

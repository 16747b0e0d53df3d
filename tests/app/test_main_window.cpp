#include <QtTest>

#include <csignal>
#include <cstdio>

#include <QAccessible>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "app/main_window.h"
#include "app/term_signal.h"
#include "app_version.h"
#include "daily/daily_page.h"
#include "daily/day_fixture.h"
#include "daily/day_guard.h"
#include "daily/day_list.h"
#include "daily/day_sheet.h"
#include "maint/maint_fixture.h"
#include "reports/preview.h"
#include "settle/report_list.h"
#include "settle/settle_page.h"
#include "staff/staff_list.h"
#include "staff/staff_page.h"
#include "core/clock.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "core/texts.h"
#include "support/test_support.h"
#include "ui/app_setup.h"
#include "ui/busy.h"
#include "ui/command.h"
#include "ui/prompts.h"

namespace {

// Fills the window's file with the day fixture, loads the staff list, sets the day picker to 2024-03-05
// and shows the window (still on the staff page). Clicks need it on screen only; a test that types
// waits for it to become active as well, which a loaded X server can take long to grant.
bool showOnDayFixture(MainWindow& w) {
    fillDayFixture(w.db());
    w.findChild<StaffPage*>()->reload();
    w.findChild<DailyPage*>()->setInitialDate(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

// The program as a user runs it, in a process of its own, on the day fixture at path: the daily page
// open on 2024-03-05 with 张伟 typed and not saved. It says "typed", then runs until it is ended,
// and says "asked: " and the text of every box it puts up meanwhile.
int typedDayProgram(const QString& path) {
    MainWindow w(path);
    closeOnTermSignal(w);
    w.findChild<DailyPage*>()->setInitialDate(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    w.show();
    QTest::mouseClick(child<QToolButton>(&w, "SpeedButton2"), Qt::LeftButton);
    if (!daySheetOf(&w).commit(
            2, WageTexts{QStringLiteral("计件"), QStringLiteral("3"), QStringLiteral("9"), {}}))
        return 2;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        static QWidget* seen = nullptr;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box != seen) {
            seen = box;
            std::printf("asked: %s\n", box->text().toUtf8().constData());
            std::fflush(stdout);
        }
    });
    watch.start(20);
    std::puts("typed");
    std::fflush(stdout);
    return QApplication::exec();
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupTestApplication(); }

    void failedCommandShowsTheEngineMessageAndRestoresTheCursor() {
        ScriptedPrompts sp;
        Prompts::queue(QMessageBox::Ok);
        bool reachedEnd = false;
        const bool ran = runCommand(nullptr, [&] {
            BusyCursor busy;
            TempDb t;
            t.db().exec(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
            reachedEnd = true;
        });
        QVERIFY(!ran);
        QVERIFY(!reachedEnd);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(Prompts::shown(), QStringList{QStringLiteral("Varelt工资|no such table: nowhere|%1|%2")
                                                   .arg(int(QMessageBox::Critical))
                                                   .arg(int(QMessageBox::Ok))});
    }

    void startsOnTheStaffPage() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        // A leap day just before midnight: the period runs from the first of the month to that day.
        AppClock::fix(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
        MainWindow w(dir.filePath(QStringLiteral("db.mdb")));
        AppClock::fix({});
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Varelt工资管理 ") + QString::fromLatin1(kAppVersion));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Varelt工资"));
        // The status bar names the file this window opened, wherever the data folder rule put it.
        QCOMPARE(
            child<QLabel>(&w, "lblDataFile")->text(),
            QStringLiteral("数据文件：") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("db.mdb"))));
        QCOMPARE(shownPage(&w), QStringLiteral("Staff"));
        QVERIFY(child<QToolButton>(&w, "SpeedButton1")->isChecked());
        QVERIFY(child<QWidget>(&w, "pnl1")->isVisible());
        QVERIFY(child<QWidget>(&w, "lvWorker")->isVisible());
        for (const char* hidden : {"pnl2", "pnl3", "pnl6", "pnlCountPage", "pb1"})
            QVERIFY2(!child<QWidget>(&w, hidden)->isVisible(), hidden);
        // Nothing left queued at start-up (the daily page's picker being set) may load another page.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(w.statusText(), QStringLiteral("进入员工管理界面，共有员工0人。"));

        // The top bar: captions and hints.
        const QList<QStringList> top = {{"btn3", "帮助", "帮助及视频演示"},
                                        {"btnClose", "关闭", "退出工资系统"},
                                        {"btnZip", "压缩", "压缩优化数据库"},
                                        {"btnBack", "备份", "备份数据库"},
                                        {"btnRe", "恢复", "恢复数据库"}};
        for (const QStringList& b : top) {
            QToolButton* tb = child<QToolButton>(&w, qPrintable(b[0]));
            QVERIFY2(tb, qPrintable(b[0]));
            QCOMPARE(tb->text(), b[1]);
            QCOMPARE(tb->toolTip(), b[2]);
        }

        // The first settlement date is the first of this month, the last one today.
        QCOMPARE(child<QDateEdit>(&w, "dtp2")->date(), QDate(2024, 2, 1));
        QCOMPARE(child<QDateEdit>(&w, "dtp3")->date(), QDate(2024, 2, 29));
        QCOMPARE(child<QDateTimeEdit>(&w, "dtp1")->date(), QDate(2024, 2, 29));
    }

    void pageButtonsSwitchPages() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        MainWindow w(dir.filePath(QStringLiteral("db.mdb")));
        w.show();
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButton3"), Qt::LeftButton);
        QCOMPARE(shownPage(&w), QStringLiteral("Settle"));
        QVERIFY(child<QWidget>(&w, "pnl6")->isVisible());
        QVERIFY(!child<QWidget>(&w, "lvWorker")->isVisible());
        QCOMPARE(w.statusText(), QStringLiteral("进入结算打印界面，可以打印工资发放表、员工的个人明细表"));

        QTest::mouseClick(child<QToolButton>(&w, "SpeedButton2"), Qt::LeftButton);
        QCOMPARE(shownPage(&w), QStringLiteral("Daily"));
        QVERIFY(child<QToolButton>(&w, "SpeedButton2")->isChecked());
        QVERIFY(!child<QToolButton>(&w, "SpeedButton3")->isChecked());
        QVERIFY(child<QWidget>(&w, "pnl3")->isVisible());

        // The staff button refreshes the status text even when the staff page already shows.
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(shownPage(&w), QStringLiteral("Staff"));
        w.setStatusText(QStringLiteral("其他"));
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(w.statusText(), QStringLiteral("进入员工管理界面，共有员工0人。"));
        QVERIFY(child<QToolButton>(&w, "SpeedButton1")->isChecked());
    }

    // At the first start's 916 x 604 the detail list cut 金额 and left no room for 说明.
    void opensShowingThePagesWhole() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        MainWindow w(dir.filePath(QStringLiteral("db.mdb")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(w.screen()->availableGeometry().contains(w.geometry()),
                 qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButton3"), Qt::LeftButton);
        QCoreApplication::processEvents();
        for (const char* name : {"lv3", "lv4"}) {
            const ReportList* list = child<ReportList>(&w, name);
            const QHeaderView* header = list->horizontalHeader();
            const int last = header->count() - 1;
            QVERIFY2(header->sectionViewportPosition(last) + header->sectionSize(last) <=
                         list->viewport()->width(),
                     name);
            QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        }
        // 说明 holds a reason of a dozen characters beside the others.
        const QHeaderView* detail = child<ReportList>(&w, "lv4")->horizontalHeader();
        QVERIFY2(detail->sectionSize(5) >=
                     detail->fontMetrics().horizontalAdvance(QStringLiteral("全勤奖励，三月份加班十二次")),
                 qPrintable(QString::number(detail->sectionSize(5))));
        // 类型 holds a day of work lines' method whole within the delegate's text margins (it read "计件(…").
        const int textMargin = detail->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        QVERIFY2(detail->sectionSize(1) >=
                     detail->fontMetrics().horizontalAdvance(QStringLiteral("计件(明细)")) + 2 * textMargin,
                 qPrintable(QString::number(detail->sectionSize(1))));
        // The period's total beside the buttons above the list is shown whole.
        const QLabel* totals = child<QLabel>(&w, "lblHe1");
        QVERIFY2(totals->width() >= totals->fontMetrics().horizontalAdvance(QStringLiteral("实发合计：123,456.78")),
                 qPrintable(QString::number(totals->width())));
    }

    void progressBarLiesOverTheStatusBar() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        MainWindow w(dir.filePath(QStringLiteral("db.mdb")));
        w.show();
        for (QSize size : {QSize(916, 604), QSize(1200, 700)}) {
            w.resize(size);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            auto* pb = child<QProgressBar>(&w, "pb1");
            QCOMPARE(pb->geometry(), QRect(0, w.statusBar()->geometry().top(), w.width() - 5, 22));
        }
    }

    void unusableFileOpensAnEmptyWindowAndStaysUntouched() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        const QByteArray content("PK\x03\x04 not a payroll database");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Prompts::queue(QMessageBox::Ok);
        MainWindow w(path);
        w.show();
        QCOMPARE(Prompts::shown().size(), 1);
        const QString box = Prompts::shown().first();
        QVERIFY2(box.startsWith(QStringLiteral("Varelt工资|数据库文件 db.mdb 无法使用")), qPrintable(box));
        QCOMPARE(shownPage(&w), QStringLiteral("Staff"));
        QCOMPARE(child<StaffList>(&w, "lvWorker")->workerCount(), 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }

    void chineseButtonsAndFonts() {
        // Qt's own translation gives the standard buttons their Chinese captions.
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Ok |
                             QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')).left(1),
                 QStringLiteral("是"));
        QCOMPARE(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')).left(1),
                 QStringLiteral("否"));
        QVERIFY(box.button(QDialogButtonBox::Ok)->text().contains(QStringLiteral("确定")));
        QVERIFY(box.button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")));

        QCOMPARE(QFontInfo(QFont(QStringLiteral("宋体"))).family(), QStringLiteral("Noto Serif CJK SC"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("黑体"))).family(), QStringLiteral("Noto Sans CJK SC"));
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Noto Sans CJK SC"));
    }

    void accessibleNames() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        MainWindow w(dir.filePath(QStringLiteral("db.mdb")));
        w.show();
        const QList<QPair<const char*, QString>> names = {{"edtSearch", "搜索"},
                                                          {"lvWorker", "员工列表"},
                                                          {"SpeedButton1", "员工管理"},
                                                          {"SpeedButton2", "日常录入"},
                                                          {"SpeedButton3", "结算打印"}};
        for (const auto& [name, expected] : names) {
            QWidget* widget = child<QWidget>(&w, name);
            QVERIFY2(widget, name);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(iface);
            QCOMPARE(iface->text(QAccessible::Name), expected);
        }
        // Every input, list, tree and picture-only button of the window has a name.
        for (QWidget* widget : w.findChildren<QWidget*>()) {
            const bool needsName =
                qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
                qobject_cast<QDateTimeEdit*>(widget) ||
                (qobject_cast<QToolButton*>(widget) &&
                 static_cast<QToolButton*>(widget)->toolButtonStyle() == Qt::ToolButtonIconOnly);
            if (!needsName || widget->inherits("QCalendarWidget") ||
                widget->parentWidget()->inherits("QCalendarWidget") || !widget->objectName().size() ||
                widget->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        }
    }

    // A day typed and never saved (the program killed, the power gone) is offered back at the next start.
    void anUnsavedDayComesBackAtTheNextStart_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(QMessageBox::Yes);
        QTest::newRow("No") << int(QMessageBox::No);
    }
    void anUnsavedDayComesBackAtTheNextStart() {
        QFETCH(int, answer);
        ScriptedPrompts sp;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        const QString draft = path + QStringLiteral(".draft");
        {
            MainWindow w(path);
            QVERIFY(showOnDayFixture(w));
            QTest::mouseClick(child<QToolButton>(&w, "SpeedButton2"), Qt::LeftButton);
            QVERIFY(!QFile::exists(draft));
            DaySheet& sheet = daySheetOf(&w);
            QVERIFY(sheet.commit(
                2, WageTexts{QStringLiteral("计件"), QStringLiteral("2"), QStringLiteral("7"), {}}));
            QVERIFY(QFile::exists(draft));
        }  // gone without a close

        Prompts::queue(QMessageBox::StandardButton(answer));
        MainWindow w(path);
        QVERIFY(Prompts::shown().first().contains(
            QStringLiteral("上次有未保存的 2024/3/5 工资录入，是否恢复？")));
        if (answer == QMessageBox::Yes) {
            QCOMPARE(shownPage(&w), QStringLiteral("Daily"));
            DaySheet& sheet = daySheetOf(&w);
            QCOMPARE(child<QDateTimeEdit>(&w, "dtp1")->date(), QDate(2024, 3, 5));
            QCOMPARE(sheet.shown(2), (WageTexts{"计件", "2", "7", "14"}));
            QVERIFY(sheet.isModified());
            Prompts::queue(QMessageBox::Ok);
            w.findChild<DailyPage*>()->saveDay();
            QVERIFY(savedDay(w.db(), QStringLiteral("2024-03-05")).contains("20240305|3|计件|2|7|14|text"));
        } else {
            QCOMPARE(shownPage(&w), QStringLiteral("Staff"));
        }
        QVERIFY(!QFile::exists(draft));
        QVERIFY2(sp.problems().isEmpty(), qPrintable(sp.problems()));
    }

    // The automatic backup at exit meets a full disk: the window closes all the same, and the next start
    // says why no copy was made (the closing window's status bar is gone with it).
    void anExitOnAFullDiskClosesAndSaysWhy() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        {
            MainWindow w(path);
            QVERIFY(showOnDayFixture(w));
            {
                maintfixture::FileSizeLimit full(rlim_t(QFileInfo(path).size() / 2));
                QVERIFY(w.close());
            }
            QVERIFY(!w.isVisible());
            QVERIFY2(w.statusText().startsWith(QStringLiteral("自动备份没有完成")), qPrintable(w.statusText()));
        }
        {
            MainWindow next(path);
            QVERIFY2(next.statusText().startsWith(QStringLiteral("上次退出时自动备份没有完成")),
                     qPrintable(next.statusText()));
            QVERIFY2(next.statusText().contains(QStringLiteral("下次退出程序时会再试")), qPrintable(next.statusText()));
            QVERIFY(next.close());
        }
        // Said once: the exit above made its copy.
        MainWindow third(path);
        QVERIFY2(!third.statusText().contains(QStringLiteral("自动备份")), qPrintable(third.statusText()));
    }

    // A second window on the same file answered 是 to opening read-only: it offers no write and leaves the
    // draft of the window that writes alone (it once offered it back, and its day page deleted it).
    void aReadOnlySecondWindowOffersNoWriteAndLeavesTheDraft() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        const QString draft = path + QStringLiteral(".draft");
        MainWindow writer(path);
        QVERIFY(showOnDayFixture(writer));
        QTest::mouseClick(child<QToolButton>(&writer, "SpeedButton2"), Qt::LeftButton);
        QVERIFY(daySheetOf(&writer).commit(
            2, WageTexts{QStringLiteral("计件"), QStringLiteral("2"), QStringLiteral("7"), {}}));
        auto draftBytes = [&] {
            QFile f(draft);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray typed = draftBytes();
        QVERIFY(!typed.isEmpty());

        Prompts::queue(QMessageBox::Ok);  // the read-only warning at start-up; no draft is offered
        MainWindow reader(path, nullptr, true);
        QCOMPARE(Prompts::shown().size(), 1);
        QVERIFY2(Prompts::shown().first().contains(QStringLiteral("另一个窗口")), qPrintable(Prompts::shown().first()));
        reader.findChild<DailyPage*>()->setInitialDate(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        reader.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reader));
        for (const char* name : {"btnZip", "btnRe"}) QVERIFY2(!child<QToolButton>(&reader, name)->isEnabled(), name);
        QTest::mouseClick(child<QToolButton>(&reader, "SpeedButton2"), Qt::LeftButton);
        for (const char* name : {"btnSave", "btnCopyPrev", "btnClear", "btnAuto"})
            QVERIFY2(!child<QPushButton>(&reader, name)->isEnabled(), name);
        QTest::mouseClick(child<QToolButton>(&reader, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(draftBytes(), typed);
        QVERIFY(daySheetOf(&writer).isModified());
        QVERIFY2(sp.problems().isEmpty(), qPrintable(sp.problems()));
        writer.findChild<DailyPage*>()->dropDay();
    }

    // The settlement page once wrote its worker ids where the day sheet read them; a settlement load
    // between an edit and the save put the day's wages under other workers.
    // A logout or shutdown (SIGTERM) comes while a day is typed: the program takes the close path and
    // asks about the day; when the shutdown does not wait for the answer, the day comes back at the next
    // start.
    void endOfSessionKeepsTheTypedDay() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        {
            MainWindow w(path);
            fillDayFixture(w.db());
        }
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--typed-day"), path});
        QVERIFY(program.waitForStarted());
        QByteArray said;
        auto waitToSay = [&](const QByteArray& text) {
            QDeadlineTimer deadline(30000);
            while (!said.contains(text) && !deadline.hasExpired()) {
                program.waitForReadyRead(200);
                said += program.readAllStandardOutput();
            }
            return said.contains(text);
        };
        QVERIFY2(waitToSay("typed"), said.constData());
        QVERIFY(QFile::exists(path + QStringLiteral(".draft")));

        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        QVERIFY2(waitToSay("asked: " + leaveDayQuestion().toUtf8()), said.constData());
        // The shutdown's grace time is over.
        program.kill();
        QVERIFY(program.waitForFinished(10000));

        ScriptedPrompts sp;
        Prompts::queue(QMessageBox::Yes);
        MainWindow w(path);
        QVERIFY(Prompts::shown().first().contains(
            QStringLiteral("上次有未保存的 2024/3/5 工资录入，是否恢复？")));
        QCOMPARE(shownPage(&w), QStringLiteral("Daily"));
        QCOMPARE(daySheetOf(&w).shown(2), (WageTexts{"计件", "3", "9", "27"}));
    }

    void settlementLoadBetweenEditAndSaveKeepsWagesWithTheirWorkers() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        MainWindow w(dir.filePath(QStringLiteral("db.mdb")));
        QVERIFY(showOnDayFixture(w));
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButton2"), Qt::LeftButton);
        DaySheet& sheet = daySheetOf(&w);
        QVERIFY(sheet.commit(0, WageTexts{QStringLiteral("计件"), QStringLiteral("2"), QStringLiteral("5"),
                                          QStringLiteral("10")}));

        // The settlement of one job type (张伟 alone) loads while the day is still unsaved.
        w.findChild<SettlePage*>()->showNode({WorkerNode::JobType, 2, QStringLiteral("裁剪")});
        QCOMPARE(child<ReportList>(&w, "lv3")->rowCount(), 1);
        QCOMPARE(child<ReportList>(&w, "lv3")->text(0, 1), QStringLiteral("张伟"));

        Prompts::queue(QMessageBox::Ok);  // 保存完成
        w.findChild<DailyPage*>()->saveDay();
        QCOMPARE(savedDay(w.db(), QStringLiteral("2024-03-05")),
                 (QStringList{"20240305|1|计件|2|5|10|text", "20240305|2|月固定工资|0|0|4500|text",
                              "20240305|9||0|0|10|text"}));
    }

    // After work on the closed file, every page shows the file as it now is.
    void pagesFollowTheFileAfterAPause() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        MainWindow w(path);
        QVERIFY(showOnDayFixture(w));
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButton2"), Qt::LeftButton);
        QCOMPARE(child<DayList>(&w, "lv2")->rowCount(), 5);

        bool refused = false, otherOpened = false;
        w.file().withFileClosed([&] {
            // While the store is paused a page's statement fails loudly instead of reopening the file.
            try {
                w.db().scalar(QStringLiteral("SELECT count(*) FROM worker"));
            } catch (const DbError&) {
                refused = true;
            }
            // Another program's change to the file, as a restore would bring.
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(path);
            otherOpened = other.open();
            QSqlQuery(other).exec(QStringLiteral("INSERT INTO worker VALUES (6, '新人', 0)"));
            other.close();
            return true;
        });
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QVERIFY(otherOpened);
        QVERIFY(refused);
        QVERIFY(w.db().isOpen());
        // The day page, which shows, reloads at once; the staff list too, though hidden.
        QCOMPARE(child<DayList>(&w, "lv2")->rowCount(), 6);
        QCOMPARE(w.findChild<StaffPage*>()->workerCount(), 6);
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButton3"), Qt::LeftButton);
        QCOMPARE(child<ReportList>(&w, "lv3")->rowCount(), 6);
    }

    // Closing by 关闭, the close box or the session's end asks about an unsaved day like a page switch.
    void closingAsksAboutAnUnsavedDay_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("failingSave");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Yes saves, then closes") << int(QMessageBox::Yes) << false << true << true;
        QTest::newRow("a failing save keeps the window") << int(QMessageBox::Yes) << true << false << false;
        QTest::newRow("No closes without saving") << int(QMessageBox::No) << false << true << false;
        QTest::newRow("Cancel stays") << int(QMessageBox::Cancel) << false << false << false;
    }
    void closingAsksAboutAnUnsavedDay() {
        QFETCH(int, answer);
        QFETCH(bool, failingSave);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        ScriptedPrompts sp;
        QTemporaryDir dir;
        MainWindow w(dir.filePath(QStringLiteral("db.mdb")));
        QVERIFY(showOnDayFixture(w));
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButton2"), Qt::LeftButton);
        DaySheet& sheet = daySheetOf(&w);
        QVERIFY(sheet.commit(2, WageTexts{QStringLiteral("计件"), QStringLiteral("1"), QStringLiteral("123"),
                                          QStringLiteral("123")}));
        if (failingSave)
            w.db().exec(
                QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON salary BEGIN"
                               " SELECT RAISE(ABORT, 'disk I/O error'); END"));
        Prompts::queue(QMessageBox::StandardButton(answer));
        if (answer == QMessageBox::Yes) Prompts::queue(QMessageBox::Ok);  // 保存完成, or the error box

        QTest::mouseClick(child<QToolButton>(&w, "btnClose"), Qt::LeftButton);
        QVERIFY(Prompts::shown().first().contains(QStringLiteral("当前日期工资未保存,是否保存?")));
        QCOMPARE(w.isVisible(), !closes);
        const QStringList day = savedDay(w.db(), QStringLiteral("2024-03-05"));
        QCOMPARE(day.contains(QStringLiteral("20240305|3|计件|1|123|123|text")), saved);
        QCOMPARE(sheet.isModified(), !closes);
    }

    // Names are shown as typed, never read as markup, and the sheets of the settlement page open in the
    // preview with them.
    void namesAreTextAndSheetsOpenInThePreview() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        MainWindow w(dir.filePath(QStringLiteral("db.mdb")));
        const QString name = QStringLiteral("丁<b>&amp;");
        w.db().exec(QStringLiteral("INSERT INTO worker VALUES (1, ?, 0)"), {name});
        w.db().exec(QStringLiteral("INSERT INTO JK VALUES (1, 1, -50, ?, '迟到')"),
                    {texts::edDate(AppClock::today())});
        QVERIFY(showActive(&w));
        QTest::mouseClick(child<QToolButton>(&w, "SpeedButton3"), Qt::LeftButton);
        QVERIFY(!child<QPushButton>(&w, "btnPr2")->isEnabled());
        child<ReportList>(&w, "lv3")->selectOnly(0);
        QCOMPARE(child<QLabel>(&w, "lblMxName")->text(), name + QStringLiteral("明细表"));
        QCOMPARE(child<QLabel>(&w, "lblMxName")->textFormat(), Qt::PlainText);

        QStringList titles;
        report::PreviewDialog::hooks().shown = [&](report::PreviewDialog& preview) {
            titles << preview.windowTitle();
            QVERIFY(preview.pageCount() >= 1);
            preview.close();
        };
        QTest::mouseClick(child<QPushButton>(&w, "btnPr1"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "btnPr2"), Qt::LeftButton);
        report::PreviewDialog::hooks() = {};
        QCOMPARE(titles.size(), 2);
        QVERIFY2(titles[0].contains(QStringLiteral("工资发放表")), qPrintable(titles[0]));
        QVERIFY2(titles[1].contains(name + QStringLiteral("明细表")), qPrintable(titles[1]));
        QCOMPARE(w.db().scalar(QStringLiteral("SELECT workername FROM temp_ffb")).toString(), name);
    }

    // Small faults found by using the program.
    void pressedRowsSurviveWhatAUserDoes() {
        ScriptedPrompts sp;
        QTemporaryDir dir;
        MainWindow w(dir.filePath(QStringLiteral("db.mdb")));
        QVERIFY(showOnDayFixture(w));
        QVERIFY(showActive(&w));

        // Turning the groups off and on keeps the pressed worker, so 修改信息 still opens him.
        auto* staff = child<StaffList>(&w, "lvWorker");
        QListWidgetItem* item = staff->workerItem(2);
        QTest::mouseClick(staff->viewport(), Qt::LeftButton, {}, staff->visualItemRect(item).center());
        child<QAction>(&w, "N10")->trigger();
        child<QAction>(&w, "N10")->trigger();
        QTest::mouseClick(child<QPushButton>(&w, "btnEdtWorker"), Qt::LeftButton);
        auto* dialog = child<QDialog>(&w, "FmWorker");
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(child<QLineEdit>(dialog, "edt1")->text(), QStringLiteral("张伟"));
        dialog->reject();
        QVERIFY(waitActive(&w));

        // A screen reader's toggle action on a page button switches the page.
        QAccessibleInterface* pageButton =
            QAccessible::queryAccessibleInterface(child<QToolButton>(&w, "SpeedButton2"));
        QVERIFY(pageButton && pageButton->actionInterface());
        pageButton->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(shownPage(&w), QStringLiteral("Daily"));

        // A press right of the last column still acts on its row: it is selected and can get a record.
        auto* day = child<DayList>(&w, "lv2");
        const QRect row = day->visualRect(day->model()->index(1, DayList::ColSalaryDay));
        QVERIFY(row.right() + 20 < day->viewport()->width());
        QTest::mouseClick(day->viewport(), Qt::LeftButton, {}, QPoint(row.right() + 15, row.center().y()));
        QCOMPARE(day->selectedRowNumbers(), QVector<int>{1});
        QVERIFY(child<QPushButton>(&w, "btnAddJ")->isEnabled());

        // A box laid over a cell has its text selected: typing replaces the value, as in an edit box.
        const QRect work = day->visualRect(day->model()->index(0, DayList::ColSalaryUnt));
        QTest::mouseClick(day->viewport(), Qt::LeftButton, {}, work.center());
        auto* price = child<QLineEdit>(&w, "edtSa");
        QTRY_VERIFY(price->hasFocus());
        QCOMPARE(price->text(), QStringLiteral("2"));
        QTest::keyClick(price, '5');
        QCOMPARE(price->text(), QStringLiteral("5"));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--typed-day") {
        setupApplication(app);
        return typedDayProgram(QString::fromLocal8Bit(argv[2]));
    }
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_main_window.moc"

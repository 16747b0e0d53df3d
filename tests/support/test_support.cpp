/*
 * Prepares the process for widget tests and gives them ways to script question boxes, wait for
 * windows and find what a window shows. The platform is picked during static initialization; the
 * rest is called from running tests and reports trouble as a failed test or a false or empty
 * result.
 */
#include "support/test_support.h"

#include <QSortFilterProxyModel>
#include <QTableView>

#include "daily/day_sheet.h"

#include <QApplication>
#include <QTest>

#include "ui/app_setup.h"
#include "ui/prompts.h"

namespace {

// Widget tests run on the offscreen platform unless the caller chose one (QT_QPA_PLATFORM=xcb, where
// own_display.sh gives each program a screen of the same size); this runs before main() makes the
// application.
const bool platformChosen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" PAYROLL_OFFSCREEN_SCREEN);
    return true;
}();

}  // namespace

ScriptedPrompts::ScriptedPrompts() {
    Prompts::reset();
    Prompts::setScripted(true);
}

ScriptedPrompts::~ScriptedPrompts() {
    const QString left = problems();
    // A test that has already failed gets no second failure, since stopping early naturally leaves
    // answers unused.
    if (!left.isEmpty() && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(QStringLiteral("unanswered or unused boxes:\n") + left), __FILE__, __LINE__);
    Prompts::reset();
    Prompts::setScripted(false);
}

QString ScriptedPrompts::problems() const {
    QStringList all = Prompts::problems();
    if (Prompts::pending() > 0)
        all << QStringLiteral("%1 queued answer(s) never used").arg(Prompts::pending());
    return all.join(QLatin1Char('\n'));
}

void setupTestApplication() {
    static bool done = false;
    // done is set only after a QApplication was found, so a call made too early does nothing and a
    // later one still installs the setup.
    if (done || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    setupApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    done = true;
}

bool waitActive(QWidget* window) {
    // Handles events while waiting and gives false after Qt's default timeout of five seconds.
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

QString shownPage(const QWidget* window) {
    const struct {
        const char* toolbar;
        const char* page;
    } pages[] = {{"pnl1", "Staff"}, {"pnl2", "Daily"}, {"pnl6", "Settle"}};
    QStringList shown;
    for (const auto& p : pages)
        if (QWidget* bar = child(window, p.toolbar); bar && bar->isVisibleTo(window))
            shown << QString::fromLatin1(p.page);
    // With only pnl2 showing the answer is "Daily"; with pnl1 showing as well it is empty.
    return shown.size() == 1 ? shown.first() : QString();
}

bool showActive(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    return waitActive(window);
}

DaySheet& daySheetOf(const QObject* window) {
    auto* list = child<QTableView>(window, "lv2");
    // Expects a sort and filter proxy directly over the DaySheet. Rows of the sheet are source
    // rows, so a row taken from the list has to be mapped through the proxy first.
    return *qobject_cast<DaySheet*>(qobject_cast<QSortFilterProxyModel*>(list->model())->sourceModel());
}

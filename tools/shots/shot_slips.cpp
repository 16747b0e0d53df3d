// payroll-shot-slips DB OUTDIR
// Renders the pay slips of the last whole month of the data (A4 pages 1 and last at 120 dpi, and the
// phone pictures of two workers and of the first with work lines), writes the strips as PDF, xlsx and
// HTML beside them, and grabs the charts window at 1024 x 768 for that month and for the last ten years,
// every tab.
#include <QDir>
#include <QImage>
#include <QTabWidget>

#include <algorithm>

#include "reports/pay_slips.h"
#include "reports/slip_commands.h"
#include "reports/writers.h"
#include "settle/charts_dialog.h"
#include "settle/settlement.h"
#include "settle/slip_data.h"
#include "shot_support.h"
#include "store/database.h"
#include "core/texts.h"

namespace {

bool charts(Database& db, const QDate& first, const QDate& last, const QString& stem) {
    bool ok = true;
    const int worker =
        db.scalar(QStringLiteral("SELECT id FROM worker ORDER BY rowid LIMIT 1 OFFSET 7")).toInt();
    const QString name =
        db.scalar(QStringLiteral("SELECT name_worker FROM worker WHERE id = ?"), {worker}).toString();
    ChartsDialog dialog(db, {allWorkersNode(), {}, first, last}, kAllWorkersCaption, worker, name);
    dialog.resize(1024, 768);
    dialog.show();
    for (int i = 0; i < dialog.tabs()->count(); ++i) {
        dialog.tabs()->setCurrentIndex(i);
        ok = grabShot(&dialog).save(QStringLiteral("%1-%2.png").arg(stem).arg(i)) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    ShotSession session(argc, argv);
    if (!session.ready()) return 2;
    const QDir out(session.args()[1]);
    QDir().mkpath(out.path());
    Database db(session.dbCopy());
    db.open();
    const QDate end = texts::fromEdDate(db.scalar(QStringLiteral("SELECT max(day) FROM salary")).toString());
    const QDate monthStart(end.year(), end.month(), 1);
    const QDate first = monthStart.addMonths(-1), last = monthStart.addDays(-1);

    const settle::Settlement s = settle::loadSettlement(db, allWorkersNode(), first, last);
    const report::PaySlipData data =
        report::loadPaySlipData(db, settle::paySlipRequestOf(s, first, last), QDate(2024, 5, 6));
    const report::Document slips = report::buildPaySlips(data);
    bool ok = report::renderPage(slips, 0, 120).save(out.filePath(QStringLiteral("slips-1.png")));
    ok = report::renderPage(slips, int(slips.pages.size()) - 1, 120)
             .save(out.filePath(QStringLiteral("slips-last.png"))) &&
         ok;
    ok = report::writePdf(slips, out.filePath(QStringLiteral("slips.pdf"))).isEmpty() && ok;
    ok = report::writeXlsx(slips, out.filePath(QStringLiteral("slips.xlsx"))).isEmpty() && ok;
    ok = report::writeHtml(slips, out.filePath(QStringLiteral("slips.html"))).isEmpty() && ok;
    // Two workers, and the first with work lines under his days.
    QList<int> phones{0, 7};
    for (int i = 0; i < data.workers.size(); ++i)
        if (std::any_of(data.workers[i].lines.cbegin(), data.workers[i].lines.cend(),
                        [](const settle::DetailRow& r) { return r.workLine; })) {
            phones << i;
            break;
        }
    for (int i : phones)
        ok = report::renderPhoneSlip(report::buildPhoneSlip(data, i))
                 .save(out.filePath(QStringLiteral("phone-%1.png").arg(i))) &&
             ok;
    ok = charts(db, first, last, out.filePath(QStringLiteral("charts-month"))) && ok;
    ok =
        charts(db, end.addYears(-10).addDays(1), end, out.filePath(QStringLiteral("charts-ten-years"))) && ok;
    return ok ? 0 : 1;
}

// payroll-shot-reports DB OUTDIR
// Renders the printed sheets over a copy of DB to PNG at 96 dpi (100 %): the pay sheet of the last month
// of the data (first and last page), the personal detail sheet of one worker over the last year (pages 1
// and 2), and a detail sheet with a very long explanation. Also writes the pay sheet as PDF, xlsx, HTML
// and JPEG and the detail sheets as PDF, xlsx and HTML beside them, to compare the exports with the
// pictures and to print them with other programs.
#include <QDir>
#include <QImage>
#include <QPainter>

#include "reports/detail_sheet.h"
#include "reports/pay_sheet.h"
#include "reports/writers.h"
#include "shot_support.h"
#include "store/database.h"
#include "core/texts.h"

namespace {

bool savePage(const report::Document& doc, size_t page, const QString& file) {
    if (page >= doc.pages.size()) return false;
    QImage image(qRound(doc.paperSize.width()), qRound(doc.paperSize.height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    report::paintPage(painter, doc.pages[page]);
    painter.end();
    return image.save(file);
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
    const QDate built(2024, 5, 6);

    const settle::Settlement s = settle::loadSettlement(db, allWorkersNode(), first, last);
    report::fillPaySheetTable(db, s.rows);
    const report::Document pay = report::buildPaySheet(report::readPaySheetTable(db, first, last, built));
    bool ok = savePage(pay, 0, out.filePath(QStringLiteral("paysheet-1.png")));
    ok = savePage(pay, pay.pages.size() - 1, out.filePath(QStringLiteral("paysheet-last.png"))) && ok;
    // One worker over the last year of the data.
    const int worker =
        db.scalar(QStringLiteral("SELECT id FROM worker ORDER BY rowid LIMIT 1 OFFSET 250")).toInt();
    const QString name =
        db.scalar(QStringLiteral("SELECT name_worker FROM worker WHERE id = ?"), {worker}).toString();
    report::DetailSheetData detail{name, end.addYears(-1).addDays(1), end, built, {}};
    detail.rows = settle::loadPersonalDetail(db, worker, detail.first, detail.last);
    const report::Document long1 = report::buildDetailSheet(detail);
    ok = savePage(long1, 0, out.filePath(QStringLiteral("detail-1.png"))) && ok;
    ok = savePage(long1, 1, out.filePath(QStringLiteral("detail-2.png"))) && ok;

    // A few rows, one with an explanation far longer than a column may be wide.
    report::DetailSheetData wide{QStringLiteral("张三"), first, last, built, {}};
    QString explanation = QStringLiteral("[Date] 夜班加急赶货，");
    for (int i = 0; i < 12; ++i)
        explanation += QStringLiteral("按时完成第%1批订单并协助质检返工，").arg(i + 1);
    explanation += QStringLiteral("ORDER-2024-000123456789-ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    wide.rows = {{texts::edDate(first), QStringLiteral("计件"), 120, 360, QString(), {}, {}},
                 {texts::edDate(first.addDays(3)), QStringLiteral("奖励"), std::nullopt, 200, explanation, {}, {}},
                 {texts::edDate(first.addDays(5)), QStringLiteral("扣罚"), std::nullopt, -20,
                  QStringLiteral("迟到 <x> & \"y\""), {}, {}},
                 {texts::edDate(first.addDays(6)), QStringLiteral("借支"), std::nullopt, std::nullopt,
                  QStringLiteral("预支生活费"), 500, {}}};
    const report::Document wideDoc = report::buildDetailSheet(wide);
    for (size_t p = 0; p < wideDoc.pages.size(); ++p)
        ok = savePage(wideDoc, p, out.filePath(QStringLiteral("detail-long-%1.png").arg(p + 1))) && ok;
    for (const QString& error : {report::writePdf(long1, out.filePath(QStringLiteral("detail.pdf"))),
                                 report::writeXlsx(long1, out.filePath(QStringLiteral("detail.xlsx"))),
                                 report::writeHtml(long1, out.filePath(QStringLiteral("detail.html"))),
                                 report::writeXlsx(wideDoc, out.filePath(QStringLiteral("detail-long.xlsx"))),
                                 report::writeHtml(wideDoc, out.filePath(QStringLiteral("detail-long.html"))),
                                 report::writePdf(pay, out.filePath(QStringLiteral("paysheet.pdf"))),
                                 report::writeXlsx(pay, out.filePath(QStringLiteral("paysheet.xlsx"))),
                                 report::writeHtml(pay, out.filePath(QStringLiteral("paysheet.html"))),
                                 report::writeJpeg(pay, out.filePath(QStringLiteral("paysheet.jpg")))}) {
        if (!error.isEmpty()) {
            qWarning("%s", qPrintable(error));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

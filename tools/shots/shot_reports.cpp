// payroll-shot-reports DB OUTDIR
// Renders the printed sheets over a copy of DB to PNG at 96 dpi (100 %): the pay sheet of the last month
// of the data (first and last page), the personal detail sheet of one worker over the last year (pages 1
// and 2), and a detail sheet with a very long explanation. Also writes the pay sheet as PDF, xlsx, HTML
// and JPEG beside them, to compare the exports with the pictures.
#include <QDir>
#include <QImage>
#include <QPainter>

#include "reports/pay_sheet.h"
#include "reports/writers.h"
#include "shot_support.h"
#include "store/database.h"
#include "store/texts.h"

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

    const settle::Settlement s = settle::loadSettlement(db, settle::kAllNode, first, last);
    report::fillPaySheetTable(db, s.rows);
    const report::Document pay = report::buildPaySheet(report::readPaySheetTable(db, first, last, built));
    bool ok = savePage(pay, 0, out.filePath(QStringLiteral("paysheet-1.png")));
    ok = savePage(pay, pay.pages.size() - 1, out.filePath(QStringLiteral("paysheet-last.png"))) && ok;
    for (const QString& error :
         {report::writePdf(pay, out.filePath(QStringLiteral("paysheet.pdf"))),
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

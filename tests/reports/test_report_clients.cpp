// Sheet rows are written as brace lists of the columns a test sets; the rest stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The exported files printed by the programs our users print them with: the spreadsheet by LibreOffice
// Calc, the HTML page by Chromium. Each must come out on as many A4 pages as the program's own PDF.
#include <QtTest>

#include "reports/detail_sheet.h"
#include "reports/pay_sheet.h"
#include "reports/pay_slips.h"
#include "reports/writers.h"
#include "support/test_support.h"

using namespace report;

namespace {

PayCell cell(double v) {
    return {QString::number(v, 'f', 2), v};
}

// A month of a 500-worker workshop: short and long names, some wrapping over two lines.
Document bigPaySheet() {
    const QStringList family{QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("高"),
                             QStringLiteral("欧阳"), QStringLiteral("张")};
    const QStringList given{QStringLiteral("涛"), QStringLiteral("小红"), QStringLiteral("国庆"),
                            QStringLiteral("秀英"), QStringLiteral("建华")};
    const QStringList jobs{QStringLiteral("车工"), QStringLiteral("熨烫"), QStringLiteral("质检"),
                           QStringLiteral("包装与后整理辅助工")};
    PaySheetData d{QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 4, 2), {}, {}};
    for (int i = 0; i < 500; ++i) {
        QString name = family[i % 5] + given[(i / 5) % 5];
        if (i % 97 == 13) name += QStringLiteral("（临时工，三月中旬起）");
        d.rows.push_back({name,
                          jobs[i % 4],
                          {QString::number(100 + i), 100.0 + i},
                          cell(3000 + i * 7.5),
                          i % 9 == 0 ? cell(50) : PayCell{},
                          i % 11 == 0 ? cell(-20) : PayCell{},
                          cell(3000 + i * 7.5)});
    }
    d.totals = sumTotals(d.rows);
    return buildPaySheet(d);
}

// Pay slips of 500 workers, some of them with a full month of days that wrap over several lines.
Document bigSlips() {
    PaySlipData d{QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 4, 2),
                  {QStringLiteral("姓名"), QStringLiteral("工作量"), QStringLiteral("基本工资"), QStringLiteral("奖励"),
                   QStringLiteral("扣罚"), QStringLiteral("实发工资")},
                  {}};
    for (int i = 0; i < 500; ++i) {
        SlipWorker w{i + 1, QStringLiteral("工人%1").arg(i + 1), QStringLiteral("车工"), {}, {}};
        const int days = i % 9 == 4 ? 31 : 3 + i % 4;
        for (int k = 1; k <= days; ++k)
            w.lines.push_back({QStringLiteral("2024-03-%1").arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("计件"),
                               100.0 + k, 30.0 + k, QString()});
        w.cells = QStringList{w.name, QString::number(100 * days), QString::number(3000 + i), QString(), QString(),
                              QString::number(3000 + i)};
        d.workers.push_back(w);
    }
    return buildPaySlips(d);
}

// A year of one worker, some days with long explanations that take several lines.
Document detailSheet() {
    DetailSheetData d{QStringLiteral("高涛"), QDate(2024, 1, 1), QDate(2024, 12, 31), QDate(2025, 1, 2), {}};
    for (int i = 0; i < 300; ++i) {
        const QDate day = QDate(2024, 1, 1).addDays(i);
        if (i % 10 == 3)
            d.rows.push_back(
                {day.toString(Qt::ISODate), QStringLiteral("奖励"), std::nullopt, 50,
                 QStringLiteral("夜班加急赶货，按时完成订单并协助质检返工").repeated(1 + i % 3)});
        else
            d.rows.push_back(
                {day.toString(Qt::ISODate), QStringLiteral("计件"), 12.5 + i, 35 + i, QString()});
    }
    return buildDetailSheet(d);
}

// Columns wider than the paper: a second page across.
Document wideDetailSheet() {
    DetailSheetData d{QStringLiteral("张三"), QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 4, 2), {}};
    d.rows.push_back({QStringLiteral("2024-03-02"), QStringLiteral("计件"), 120, 360, QString()});
    d.rows.push_back({QStringLiteral("2024-03-05"), QStringLiteral("奖励"), std::nullopt, 200,
                      QStringLiteral("按时完成第一批订单并协助质检返工，").repeated(8)});
    return buildDetailSheet(d);
}

QString run(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted()) return QStringLiteral("cannot start ") + program;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return program + QStringLiteral(" did not finish");
    }
    return QString::fromUtf8(p.readAll());
}

struct PdfInfo {
    int pages = -1;
    QString size;
};

PdfInfo infoOf(const QString& pdf) {
    const QString out = run(QStringLiteral("pdfinfo"), {pdf}, 30000);
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([^\\n]+)")).match(out);
    return {pages.hasMatch() ? pages.captured(1).toInt() : -1, size.captured(1).trimmed()};
}

}  // namespace

class TestReportClients : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        setupTestApplication();
        QVERIFY(dir_.isValid());
        for (const char* tool : {"soffice", "chromium", "pdfinfo"})
            QVERIFY2(
                !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                qPrintable(QStringLiteral("%1 is missing: ./test installs it").arg(QLatin1String(tool))));
        sheets_ = {{QStringLiteral("pay-500"), bigPaySheet()},
                   {QStringLiteral("detail-year"), detailSheet()},
                   {QStringLiteral("detail-wide"), wideDetailSheet()},
                   {QStringLiteral("slips-500"), bigSlips()}};
        QStringList xlsx;
        for (const auto& [name, doc] : sheets_) {
            QCOMPARE(writePdf(doc, dir_.filePath(name + QStringLiteral(".pdf"))), QString());
            QCOMPARE(writeHtml(doc, dir_.filePath(name + QStringLiteral(".html"))), QString());
            xlsx << dir_.filePath(name + QStringLiteral(".xlsx"));
            QCOMPARE(writeXlsx(doc, xlsx.back()), QString());
        }
        QVERIFY(sheets_[0].second.pages.size() >= 14);
        QVERIFY(sheets_[1].second.pages.size() >= 5);
        QCOMPARE(int(sheets_[2].second.pages.size()), 2);
        QVERIFY(sheets_[3].second.pages.size() >= 40);
        // One Calc for all spreadsheets: it is slow to start. Its own profile, so that a running office
        // or a user's settings play no part.
        QDir(dir_.path()).mkpath(QStringLiteral("calc"));
        run(QStringLiteral("soffice"),
            QStringList{QStringLiteral("-env:UserInstallation=") +
                            QUrl::fromLocalFile(dir_.filePath(QStringLiteral("office"))).toString(),
                        QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                        QStringLiteral("--outdir"), dir_.filePath(QStringLiteral("calc"))} +
                xlsx,
            240000);
    }

    void calcPrintsLikeTheSheet_data() { rows(); }
    void calcPrintsLikeTheSheet() {
        QFETCH(QString, name);
        const PdfInfo own = infoOf(dir_.filePath(name + QStringLiteral(".pdf")));
        const PdfInfo calc = infoOf(dir_.filePath(QStringLiteral("calc/") + name + QStringLiteral(".pdf")));
        QCOMPARE(calc.pages, own.pages);
        QVERIFY2(calc.size.contains(QStringLiteral("(A4)")), qPrintable(calc.size));
    }

    void chromiumPrintsLikeTheSheet_data() { rows(); }
    void chromiumPrintsLikeTheSheet() {
        QFETCH(QString, name);
        const QString out = dir_.filePath(QStringLiteral("chromium-") + name + QStringLiteral(".pdf"));
        // The network is closed and nothing of the user's browser is used: a fresh profile, no sandbox
        // (tests may run as root), nothing that phones home.
        const QString log = run(
            QStringLiteral("chromium"),
            {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
             QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
             QStringLiteral("--user-data-dir=") + dir_.filePath(QStringLiteral("chromium-profile")),
             QStringLiteral("--no-pdf-header-footer"), QStringLiteral("--print-to-pdf=") + out,
             QUrl::fromLocalFile(dir_.filePath(name + QStringLiteral(".html"))).toString()},
            120000);
        const PdfInfo own = infoOf(dir_.filePath(name + QStringLiteral(".pdf")));
        const PdfInfo printed = infoOf(out);
        QVERIFY2(printed.pages > 0, qPrintable(log));
        QCOMPARE(printed.pages, own.pages);
        // Chromium rounds the paper to whole CSS pixels: 794 x 1123 px is 595.5 x 842.25 pt.
        const auto size = QRegularExpression(QStringLiteral("([0-9.]+) x ([0-9.]+) pts")).match(printed.size);
        QVERIFY2(size.hasMatch(), qPrintable(printed.size));
        QVERIFY2(
            qAbs(size.captured(1).toDouble() - 595.28) < 1 && qAbs(size.captured(2).toDouble() - 841.89) < 1,
            qPrintable(printed.size));
        // The title is set on one line across the page, however narrow the first page's columns.
        const QString firstPage =
            run(QStringLiteral("pdftotext"),
                {QStringLiteral("-l"), QStringLiteral("1"), out, QStringLiteral("-")}, 30000);
        QFETCH(QString, title);
        QVERIFY2(firstPage.split(QLatin1Char('\n')).contains(title), qPrintable(firstPage));
    }

private:
    void rows() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        for (const auto& sheet : sheets_)
            QTest::newRow(qPrintable(sheet.first)) << sheet.first << sheet.second.title;
    }

    QTemporaryDir dir_;
    std::vector<std::pair<QString, Document>> sheets_;
};

QTEST_MAIN(TestReportClients)
#include "test_report_clients.moc"

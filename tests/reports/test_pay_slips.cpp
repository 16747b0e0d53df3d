// Sheet rows are written as brace lists of the columns a test sets; the rest stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// Pay slips: the strips on A4 as laid out, the phone page, and the one-file-per-worker names and files.
#include <QtTest>

#include <QImageReader>

#include "report_checks.h"
#include "reports/pay_sheet.h"
#include "reports/pay_slips.h"
#include "reports/text_layout.h"
#include "support/test_support.h"

using namespace report;
using checks::textOf;

namespace {

const QDate kFirst(2026, 12, 1), kLast(2026, 12, 31), kBuilt(2027, 1, 2);
const double kFooterTop = mm(297) - payslips::kMargin - payslips::kFooterBand;

const QStringList kColumns{QStringLiteral("姓名"), QStringLiteral("工作量"), QStringLiteral("基本工资"),
                           QStringLiteral("奖励"), QStringLiteral("扣罚"),   QStringLiteral("实发工资")};

settle::DetailRow day(int d, double workload, double wage) {
    return {QStringLiteral("2026-12-%1").arg(d, 2, 10, QLatin1Char('0')),
            QStringLiteral("计件"),
            workload,
            wage,
            {}};
}

// workers with a few days each; every seventh works every day of the month, so his account wraps.
PaySlipData slipsOf(int workers, QStringList columns = kColumns) {
    PaySlipData d{kFirst, kLast, kBuilt, std::move(columns), {}};
    for (int i = 0; i < workers; ++i) {
        SlipWorker w;
        w.workerId = 100 + i;
        w.name = QStringLiteral("工人%1").arg(i + 1);
        w.jobType = i % 2 ? QStringLiteral("车工") : QStringLiteral("包装与后整理辅助工");
        const int days = i % 7 == 3 ? 31 : 1 + i % 5;
        for (int k = 1; k <= days; ++k) w.lines.push_back(day(k, 10 + k, 30 + k));
        const double net = 1000 + i * 12.5;
        w.cells = QStringList{w.name,    QString::number(10 * days), QString::number(net), QString(),
                              QString(), QString::number(net)};
        while (w.cells.size() < d.columns.size()) w.cells.insert(w.cells.size() - 1, QStringLiteral("-200"));
        d.workers.push_back(w);
    }
    return d;
}

// The value row's texts of each strip on a page, top to bottom: framed cells off the orange header.
QList<QStringList> stripRows(const Page& page) {
    QMap<double, QStringList> rows;
    for (const TextItem& t : page.texts)
        if (t.framed && t.columnSpan == 1 && t.background != QColor(255, 211, 38)) {
            QStringList& r = rows[t.box.top()];
            while (r.size() <= t.column) r << QString();
            r[t.column] = textOf(t);
        }
    return rows.values();
}

}  // namespace

class TestPaySlips : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupTestApplication(); }

    // Every worker's strip whole on one page, in order, as many on a page as fit, a cut line between two.
    void stripsFillPagesWithoutSplitting_data() {
        QTest::addColumn<int>("workers");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("two pages") << 12;
        QTest::newRow("500") << 500;
    }
    void stripsFillPagesWithoutSplitting() {
        QFETCH(int, workers);
        const PaySlipData data = slipsOf(workers);
        const Document doc = buildPaySlips(data);
        QVERIFY(!doc.pages.empty());
        int next = 0;
        for (size_t p = 0; p < doc.pages.size(); ++p) {
            const Page& page = doc.pages[p];
            const QString footer = QStringLiteral("第%1页").arg(p + 1);
            QCOMPARE(checks::count(page, footer), 1);
            QVERIFY(checks::bodyBottom(page, footer) <= kFooterTop + 1e-6);
            const QList<QStringList> rows = stripRows(page);
            int cuts = 0;
            for (const LineItem& l : page.lines) cuts += l.dashed;
            QCOMPARE(cuts, std::max(0, int(rows.size()) - 1));
            QCOMPARE(checks::count(page, QStringLiteral("姓名")), int(rows.size()));
            for (const QStringList& r : rows) {
                QVERIFY(next < workers);
                const SlipWorker& w = data.workers[next++];
                QCOMPARE(r.value(0), w.name);
                QCOMPARE(r.value(1), w.jobType);
                QCOMPARE(r.last(), groupedAmount(w.cells.last().toDouble()));
            }
            // A page ends early only when the next strip would not have fitted under its last.
            if (p + 1 < doc.pages.size()) {
                const double room = kFooterTop - checks::bodyBottom(page, footer);
                QVERIFY2(room < 2 * payslips::kCutGap + payslips::kHeaderHeight + payslips::kValueHeight +
                                    boxHeight(payslips::kSummaryLines, songti(12), {4, 4, 4, 4}) + 8,
                         qPrintable(QStringLiteral("page %1 left %2 units empty").arg(p + 1).arg(room)));
            }
        }
        QCOMPARE(next, workers);
        // One row band per page in the spreadsheet, the pages as long as the paper.
        QCOMPARE(int(doc.grid.rowBreaks.size()), int(doc.pages.size()) - 1);
        double total = 0;
        for (double h : doc.grid.rowHeights) total += h;
        QVERIFY(qAbs(total - doc.pages.size() * (mm(297) - 2 * payslips::kMargin)) < 0.01);
    }

    // The slip's columns are the list's, whatever they are, with 工种 after the name; numbers stay numbers.
    void columnsFollowTheList() {
        QStringList columns = kColumns;
        columns.insert(5, QStringLiteral("借支"));
        const Document doc = buildPaySlips(slipsOf(1, columns));
        QStringList header;
        for (const TextItem& t : doc.pages[0].texts)
            if (t.background == QColor(255, 211, 38)) header << t.text;
        QCOMPARE(header,
                 (QStringList{"姓名", "工种", "工作量", "基本工资", "奖励", "扣罚", "借支", "实发工资"}));
        const QStringList row = stripRows(doc.pages[0]).value(0);
        QCOMPARE(row, (QStringList{"工人1", "包装与后整理辅助工", "10", "1,000.00", "", "", "-200.00",
                                   "1,000.00"}));
        for (const TextItem& t : doc.pages[0].texts)
            if (t.framed && textOf(t) == QStringLiteral("-200.00")) {
                QCOMPARE(t.number.value_or(0), -200.0);
                QCOMPARE(t.numberFormat, QStringLiteral("#,##0.00"));
            }
    }

    void summaryTellsDaysAndRecords() {
        SlipWorker w;
        w.lines = {day(1, 120, 360),
                   day(1, 5, 10),
                   day(3, 0, 0),
                   {QStringLiteral("2026-12-04"), QStringLiteral("月固定工资"), std::nullopt, 100, {}},
                   {QStringLiteral("2026-12-05"), QStringLiteral("奖励"), std::nullopt, 50,
                    QStringLiteral("全勤\n奖")},
                   {QStringLiteral("2026-12-09"), QStringLiteral("扣罚"), std::nullopt, -1234.5, QString()}};
        w.lines[2].workload.reset();
        QCOMPARE(workSummary(w, kFirst, kLast),
                 QStringLiteral("出勤 3 天：1日 120，1日 5，3日 计件，4日 月固定工资；奖扣：5日 +50.00 全勤 "
                                "奖，9日 -1,234.50"));
        QCOMPARE(workSummary(SlipWorker{}, QDate(2026, 11, 20), kLast), QStringLiteral("本期无出勤"));
        w.lines = {day(1, 7, 1)};
        QCOMPARE(workSummary(w, QDate(2026, 11, 20), kLast), QStringLiteral("出勤 1 天：12/1 7"));
    }

    // Names are safe in any folder and tell workers apart; the period names the file first.
    void fileNames_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QStringList>("expected");
        const QDate dec(2026, 12, 1);
        QTest::newRow("month") << QStringList{"李萍", "王五"} << dec
                               << QStringList{"2026年12月_李萍.png", "2026年12月_王五.png"};
        QTest::newRow("part of a month")
            << QStringList{"李萍"} << QDate(2026, 12, 16) << QStringList{"2026.12.16-2026.12.31_李萍.png"};
        QTest::newRow("one name twice")
            << QStringList{"李萍", "王五", "李萍"} << dec
            << QStringList{"2026年12月_李萍_100.png", "2026年12月_王五.png", "2026年12月_李萍_102.png"};
        QTest::newRow("alike once made safe")
            << QStringList{"a/b", "a_b"} << dec
            << QStringList{"2026年12月_a_b_100.png", "2026年12月_a_b_101.png"};
        QTest::newRow("paths and dots")
            << QStringList{"../../etc/passwd", "..", " .隐藏", "a\\b:c*?\"<>|\x01"} << dec
            << QStringList{"2026年12月__.._etc_passwd.png", "2026年12月_未命名.png", "2026年12月_隐藏.png",
                           "2026年12月_a_b_c______.png"};
    }
    void fileNames() {
        QFETCH(QStringList, names);
        QFETCH(QDate, first);
        QFETCH(QStringList, expected);
        PaySlipData d{first, kLast, kBuilt, kColumns, {}};
        for (int i = 0; i < names.size(); ++i) d.workers.push_back({100 + i, names[i], {}, {names[i]}, {}});
        QCOMPARE(slipFileNames(d, QStringLiteral("png")), expected);
    }

    // One file per worker in the folder and nowhere else, each with his pay only, readable on a phone.
    void filesHoldOneWorkerEach_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("png") << int(SlipFormat::Png);
        QTest::newRow("jpeg") << int(SlipFormat::Jpeg);
        QTest::newRow("pdf") << int(SlipFormat::Pdf);
    }
    void filesHoldOneWorkerEach() {
        QFETCH(int, format);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("slips"));
        QVERIFY(QDir().mkpath(folder));
        PaySlipData d = slipsOf(4);
        d.workers[1].name = QStringLiteral("../逃出");
        d.workers[1].cells[0] = d.workers[1].name;
        const QStringList names = slipFileNames(d, slipSuffix(SlipFormat(format)));
        QFile::copy(QFINDTESTDATA("test_pay_slips.cpp"), QDir(folder).filePath(names[2]));
        const QByteArray kept = [&] {
            QFile f(QDir(folder).filePath(names[2]));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        int progressed = 0;
        QCOMPARE(writeSlipFiles(d, SlipFormat(format), folder, names, {false, false, true, false},
                                [&](int done, int total) {
                                    QCOMPARE(total, 4);
                                    progressed = done;
                                }),
                 QString());
        QCOMPARE(progressed, 4);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 4);
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
        QFile skipped(QDir(folder).filePath(names[2]));
        QVERIFY(skipped.open(QIODevice::ReadOnly));
        QCOMPARE(skipped.readAll(), kept);
        for (int i : {0, 1, 3}) {
            const QString path = QDir(folder).filePath(names[i]);
            if (SlipFormat(format) == SlipFormat::Pdf) {
                QProcess p;
                p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
                QVERIFY(p.waitForFinished(30000));
                const QString text = QString::fromUtf8(p.readAllStandardOutput());
                for (int k = 0; k < d.workers.size(); ++k) QCOMPARE(text.contains(d.workers[k].name), k == i);
            } else {
                QImageReader reader(path);
                QCOMPARE(reader.format(), QByteArray(SlipFormat(format) == SlipFormat::Png ? "png" : "jpeg"));
                // 720 pixels across: a phone shows it at its width with 16-unit text at 16 points.
                QCOMPARE(reader.size().width(), 720);
            }
            // What the file was drawn from: his name, nobody else's.
            const Document doc = buildPhoneSlip(d, i);
            QStringList all;
            for (const TextItem& t : doc.pages[0].texts) all << textOf(t);
            const QString joined = all.join(QLatin1Char('\n'));
            for (int k = 0; k < d.workers.size(); ++k) QCOMPARE(all.contains(d.workers[k].name), k == i);
            QVERIFY(joined.contains(groupedAmount(d.workers[i].cells.last().toDouble())));
        }
    }
};

QTEST_MAIN(TestPaySlips)
#include "test_pay_slips.moc"

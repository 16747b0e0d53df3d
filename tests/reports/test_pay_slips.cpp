// Sheet rows are written as brace lists of the columns a test sets; the rest stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// Pay slips: the strips on A4 as laid out, the phone page, and the one-file-per-worker names and files.
#include <QtTest>

#include <QImageReader>

#include "core/texts.h"
#include "report_checks.h"
#include "reports/detail_sheet.h"
#include "reports/pay_sheet.h"
#include "reports/pay_slips.h"
#include "reports/slip_commands.h"
#include "reports/text_layout.h"
#include "settle/settlement.h"
#include "store/database.h"
#include "support/temp_db.h"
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

// The texts of a page by line, top to bottom, each line's texts left to right; only lines of cols texts.
QList<QStringList> linesOf(const Page& page, int cols) {
    QMap<double, QMap<double, QString>> lines;
    for (const TextItem& t : page.texts) lines[t.box.top()][t.box.left()] = textOf(t);
    QList<QStringList> out;
    for (const auto& line : lines)
        if (line.size() == cols) out << line.values();
    return out;
}

// A shown amount as a number: "+1,234.50" is 1234.5; empty is 0.
double amountOf(QString text) {
    return text.remove(QLatin1Char(',')).remove(QLatin1Char('+')).toDouble();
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
            // Every line of a cell or an account fits inside its box's gaps, as the shaper measures it.
            for (const TextItem& t : page.texts) {
                if (!t.framed) continue;
                const double room = t.box.width() - (t.columnSpan > 1 ? 8 : 6) + 0.5;
                for (const QString& line : t.lines)
                    QVERIFY2(textWidth(line, t.font) <= room, qPrintable(line));
                // An amount ends at its cell's right gap as the shaper sets it, "11" kerned closer too.
                if (t.alignment & Qt::AlignRight)
                    for (int i = 0; i < t.lines.size(); ++i)
                        QVERIFY2(qAbs(t.baselines[size_t(i)].x() + textWidth(t.lines[i], t.font) -
                                      (t.box.right() - 3)) < 0.01,
                                 qPrintable(t.lines[i]));
            }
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

    // A worker's advance and a record's reason reach his slips from the file as his detail sheet shows
    // them: the strip's 借支 is the settlement's and its account names the advance; the phone slip has
    // the detail sheet's lines, the advance among them, and nobody else's.
    void slipShowsTheDetailWithAdvances() {
        TempDb t;
        Database& db = t.db();
        db.transaction([&db] {
            db.exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工')"));
            db.exec(QStringLiteral("INSERT INTO worker VALUES (1, '张三', 1), (2, '李四', 1)"));
            db.exec(
                QStringLiteral("INSERT INTO salary VALUES (20261203, 1, '计件', 3, 10, 30, '2026-12-03'),"
                               " (20261204, 1, '月固定工资', 0, 0, 1500, '2026-12-04'),"
                               " (20261203, 2, '计件', 3, 5, 15, '2026-12-03')"));
            db.exec(QStringLiteral("INSERT INTO reason VALUES (1, '全勤奖', 20)"));
            db.exec(
                QStringLiteral("INSERT INTO JK VALUES (1, 1, 20, '2026-12-20', '十二月'),"
                               " (2, 2, -5, '2026-12-21', '迟到')"));
            db.exec(QStringLiteral("INSERT INTO jk_reason VALUES (1, 1)"));
            db.exec(
                QStringLiteral("INSERT INTO advance VALUES (1, 1, 200, '2026-12-10', '家里急用'),"
                               " (2, 1, -50, '2026-12-31', '还款'), (3, 2, 80, '2026-11-30', '上月')"));
            db.note(RecordsChange{{1, 2}, {}, {}});
        });
        const settle::Settlement s = settle::loadSettlement(db, allWorkersNode(), kFirst, kLast);
        settle::PaySlipRequest request{kFirst, kLast, settle::settlementColumns(), s.workerIds(), {}};
        for (const settle::SettlementRow& r : s.rows) request.cells << r.cells();
        const PaySlipData data = loadPaySlipData(db, request, kBuilt);
        QCOMPARE(data.workers.size(), 2);
        const SlipWorker& zhang = data.workers[0];
        QCOMPARE(zhang.name, QStringLiteral("张三"));

        // The strip: his 借支 and 实发 as the list shows them, the account naming the advances.
        const Document strips = buildPaySlips(data);
        const QList<QStringList> rows = stripRows(strips.pages[0]);
        QCOMPARE(rows.value(0),
                 (QStringList{"张三", "车工", "10", "1,530.00", "20.00", "", "150.00", "1,400.00"}));
        QCOMPARE(rows.value(1), (QStringList{"李四", "车工", "5", "15.00", "", "-5.00", "", "10.00"}));
        QCOMPARE(workSummary(zhang, kFirst, kLast),
                 QStringLiteral("出勤 2 天：3日 10，4日 月固定工资；奖扣：20日 +20.00 全勤奖：十二月；"
                                "借支：10日 200.00 家里急用，31日 -50.00 还款"));

        // The phone slip's lines are the detail sheet's: date, type, workload, amount or advance, note.
        const QVector<settle::DetailRow> detail = settle::loadPersonalDetail(db, 1, kFirst, kLast);
        const Document sheet = buildDetailSheet({zhang.name, kFirst, kLast, kBuilt, detail});
        // The sheet's columns that do not fit go to the next page, at the same heights.
        QMap<double, QMap<int, QString>> byHeight;
        for (const Page& page : sheet.pages)
            for (const TextItem& item : page.texts)
                if (item.framed) byHeight[item.box.top()][item.column] = textOf(item);
        QList<QStringList> sheetLines;
        for (const auto& line : byHeight)
            if (line.size() == 6 && QDate::fromString(line.first(), QStringLiteral("yyyy/M/d")).isValid())
                sheetLines << line.values();
        const Document phone = buildPhoneSlip(data, 0);
        const QList<QStringList> phoneLines = linesOf(phone.pages[0], 4).mid(1);
        QCOMPARE(phoneLines.size(), 5);
        QCOMPARE(sheetLines.size(), phoneLines.size());
        QStringList notes;
        for (int i = 0; i < sheetLines.size(); ++i) {
            const QStringList& d = sheetLines[i];
            const QStringList& p = phoneLines[i];
            QCOMPARE(p[0], QStringLiteral("%1日").arg(texts::fromEdDate(detail[i].storedDate).day()));
            QCOMPARE(d[0], detail[i].dateText());
            QCOMPARE(p[1], d[1]);
            QCOMPARE(p[2], d[2]);
            QCOMPARE(amountOf(p[3]), amountOf(d[1] == QStringLiteral("借支") ? d[4] : d[3]));
            if (!d[5].isEmpty()) notes << d[5];
        }
        QCOMPARE(phoneLines[3], (QStringList{"10日", "借支", "", "200.00"}));
        QCOMPARE(notes, (QStringList{"全勤奖：十二月", "家里急用", "还款"}));
        QStringList phoneTexts;
        for (const TextItem& item : phone.pages[0].texts) phoneTexts << textOf(item);
        for (const QString& note : notes) QVERIFY2(phoneTexts.contains(note), qPrintable(note));
        QVERIFY(!phoneTexts.contains(QStringLiteral("上月")) && !phoneTexts.contains(QStringLiteral("迟到")));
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

    // A name that would land outside the folder stops the run there: the files before it are written,
    // none after it, and nothing lands outside.
    void aNameOutsideTheFolderStopsTheRun() {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("slips"));
        QVERIFY(QDir().mkpath(folder));
        const PaySlipData d = slipsOf(5);
        QStringList names = slipFileNames(d, slipSuffix(SlipFormat::Png));
        names[2] = QStringLiteral("../逃出.png");
        const QString reason = writeSlipFiles(d, SlipFormat::Png, folder, names, {});
        QVERIFY2(reason.contains(QStringLiteral("不在所选的文件夹中")), qPrintable(reason));
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{names[0], names[1]}));
        QCOMPARE(QDir(root.path()).entryList(QDir::Files).size(), 0);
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
                // 540 pixels across, grey: a phone shows it at its width, the 16-unit text 24 pixels high.
                QCOMPARE(reader.size().width(), 540);
                QVERIFY(reader.read().isGrayscale());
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

// The pay sheet: its pages as laid out, its texts, and the scratch table it is read from.
// Rows are written as short lists of the columns a case is about; the rest stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <QtTest>

#include "report_checks.h"
#include "reports/pay_sheet.h"
#include "reports/text_layout.h"
#include "store/database.h"
#include "support/test_support.h"

using namespace report;
using checks::textOf;

namespace {

const QDate kFirst(2024, 3, 1), kLast(2024, 3, 31), kBuilt(2024, 4, 2);
// The footer's upper limit, measured from the top of the page: page height less the bottom margin
// and the footer band. The body must end at or above it and the footer must start at or below it.
const double kFooterTop = mm(297) - paysheet::kMargin - paysheet::kFooterBand;

// Builds a sheet of uniform rows named 工人1, 工人2 and so on, with rewards and penalties left blank.
// A cell's text and number are set separately and must agree, because the text is what prints and
// the number is what gets added up.
PaySheetData sheetOf(int rows) {
    PaySheetData d{kFirst, kLast, kBuilt, {}, {}};
    for (int i = 0; i < rows; ++i) {
        PaySheetRow r;
        r.name = QStringLiteral("工人%1").arg(i + 1);
        r.jobType = QStringLiteral("车工");
        r.workload = {QStringLiteral("10"), 10};
        r.baseWage = {QStringLiteral("100"), 100};
        r.netPay = {QStringLiteral("100"), 100};
        d.rows.push_back(r);
    }
    // Totals are not worked out by the layout, so they have to be summed after the last row is in;
    // with no rows they come out as zeros.
    d.totals = sumTotals(d.rows);
    return d;
}

// Keeps the text as typed and attaches a number only if it parses: "12.5" gives 12.5, while an
// empty string fails the conversion and gives no number, which is not the same as zero.
PayCell cell(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    return {text, ok ? std::optional<double>(v) : std::nullopt};
}

// The data rows of a page: the texts of the first column below the header row, in page order.
QList<const TextItem*> rowNumbers(const Page& page) {
    // The pointers lead into page.texts, so the page has to outlive the returned list.
    QList<const TextItem*> out;
    for (const TextItem& t : page.texts)
        if (t.framed && t.column == 0 && !t.background.isValid()) out << &t;
    // A second pass for number cells that carry the grey fill themselves. The orange header cell
    // matches neither pass, and the sort below puts the two groups back into one order.
    for (const TextItem& t : page.texts)
        if (t.framed && t.column == 0 && t.background == QColor(242, 242, 242)) out << &t;
    std::sort(out.begin(), out.end(), [](auto a, auto b) { return a->box.top() < b->box.top(); });
    return out;
}

bool shadedAt(const Page& page, double top) {
    // The fill is looked for among the page's rectangles, matched by top edge with a small
    // tolerance because the positions are computed in floating point.
    return std::any_of(page.rects.begin(), page.rects.end(), [&](const RectItem& r) {
        return qAbs(r.box.top() - top) < 0.01 && r.fill == QColor(242, 242, 242);
    });
}

void addWorker(Database& db, int id, const QString& name, int classId) {
    db.exec(QStringLiteral("INSERT INTO worker VALUES (?, ?, ?)"), {id, name, classId});
}

// Base and net pay are the same amount; workload, rewards and penalties stay unset, so a test sees
// them as blank columns unless it fills them in.
settle::SettlementRow settlementRow(int id, const QString& name, double base) {
    settle::SettlementRow r;
    r.workerId = id;
    r.name = name;
    r.baseWage = base;
    r.netPay = base;
    return r;
}

// Turns each stored row into one string with bars between the columns, so blanks stay visible:
// "2|张三|车工||6|||6" has no workload, reward or penalty. The quotes make "real" a column name in the
// SQL, and the loop bound must match the eight selected columns.
QStringList tableRows(Database& db) {
    QStringList out;
    Query q = db.query(
        QStringLiteral("SELECT xh, workername, classname, worknum, bsc, jl, kf, \"real\" FROM temp_ffb"
                       " ORDER BY rowid"));
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < 8; ++c) cells << q.text(c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

}  // namespace

// The layout cases build PaySheetData by hand, pass it to buildPaySheet and search the resulting
// pages. The table cases fill temp_ffb in a temporary database, and one reads it back into
// PaySheetData. The class has no fields, so no case depends on what another left behind.
class TestPaySheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setupTestApplication(); }

    // Pages of 31 rows on the first page (after the totals band) and 34 on every other, from the band
    // heights.
    void pages_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("no rows") << 0 << 1;
        QTest::newRow("one row") << 1 << 1;
        QTest::newRow("first page full") << 31 << 1;
        QTest::newRow("one row more") << 32 << 2;
        // The sum binds tighter than <<, so this is 68 rows and 3 pages: 31 on the first, 34 on
        // the second and the last 3 on the third.
        QTest::newRow("three pages") << 31 + 34 + 3 << 3;
    }
    void pages() {
        QFETCH(int, rows);
        QFETCH(int, pages);
        const Document doc = buildPaySheet(sheetOf(rows));
        QCOMPARE(int(doc.pages.size()), pages);
        // The totals are one text item of four lines, which textOf joins with line breaks. Without
        // rows they still print as 0.00 rather than blank.
        if (rows == 0)
            QVERIFY(checks::find(
                doc.pages[0],
                QStringLiteral("工量合计：0.00\n基本合计：0.00\n奖扣合计：0.00\n实发合计：0.00")));
        QCOMPARE(doc.paperSize, QSizeF(mm(210), mm(297)));

        // The row number due next, carried across the pages so that a lost, repeated or reordered
        // row shows up at once.
        int expected = 1;
        // Negative means not yet known: the second page sets it and the pages after that must
        // match it.
        double headerOffset = -1;
        for (int p = 0; p < pages; ++p) {
            const Page& page = doc.pages[size_t(p)];
            const QString footer = QStringLiteral("第%1页").arg(p + 1);
            // Page header and column header row on every page, the totals on the first only.
            QCOMPARE(checks::count(page, QStringLiteral("2024.3.1——2024.3.31工资发放表")), 1);
            QCOMPARE(checks::count(page, QStringLiteral("2024/4/2")), 1);
            for (const char* h :
                 {"序号", "姓名", "工种", "工作量", "基本工资", "奖励", "扣罚", "实发工资", "备注"})
                QVERIFY2(checks::find(page, QString::fromUtf8(h)), h);
            // The searches from here on are dereferenced directly; the checks above have already
            // ended the test if the title or a column header is missing.
            QCOMPARE(checks::find(page, QStringLiteral("序号"))->background, QColor(255, 211, 38));
            const double title =
                checks::find(page, QStringLiteral("2024.3.1——2024.3.31工资发放表"))->box.top();
            const double header = checks::find(page, QStringLiteral("序号"))->box.top();
            // This holds on the first page too: the totals band may move the title and the header
            // row down together, but not apart.
            QCOMPARE(header - title, paysheet::kHeaderRowTop);
            const bool totals = std::any_of(page.texts.begin(), page.texts.end(), [](const TextItem& t) {
                return textOf(t).startsWith(QStringLiteral("工量合计："));
            });
            QCOMPARE(totals, p == 0);
            if (p > 0) {
                // Later pages start with the page header at the top margin.
                QCOMPARE(title, paysheet::kMargin);
                if (headerOffset < 0) headerOffset = header;
                QCOMPARE(header, headerOffset);
            }
            // Footer on every page; nothing of the body reaches into it.
            const TextItem* foot = checks::find(page, footer);
            // Ends the test here if the footer is missing, before the pointer is used.
            QVERIFY2(foot, qPrintable(footer));
            QVERIFY(foot->box.top() >= kFooterTop);
            // The footer is left out of the body by its exact text. The tiny allowance absorbs
            // rounding in the summed heights.
            QVERIFY(checks::bodyBottom(page, footer) <= kFooterTop + 1e-6);
            // Rows continue the count of the page before, shaded on every second row of the sheet.
            for (const TextItem* n : rowNumbers(page)) {
                QCOMPARE(textOf(*n), QString::number(expected));
                // Shading follows the running number, not the place on the page: row 32 opens the
                // second page and is shaded because it is even.
                QCOMPARE(shadedAt(page, n->box.top()), expected % 2 == 0);
                ++expected;
            }
        }
        // The counter ends one past the last row printed, so this also catches rows missing at the
        // end, and gives 0 for an empty sheet.
        QCOMPARE(expected - 1, rows);
    }

    // Months and days print without leading zeros, and a period of one day still prints both
    // dates.
    void titles_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("title");
        QTest::newRow("month") << QDate(2024, 3, 1) << QDate(2024, 3, 31)
                               << QStringLiteral("2024.3.1——2024.3.31工资发放表");
        QTest::newRow("one day") << QDate(2011, 3, 7) << QDate(2011, 3, 7)
                                 << QStringLiteral("2011.3.7——2011.3.7工资发放表");
        QTest::newRow("across years")
            << QDate(2023, 12, 21) << QDate(2024, 1, 20) << QStringLiteral("2023.12.21——2024.1.20工资发放表");
    }
    void titles() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, title);
        PaySheetData d = sheetOf(0);
        d.first = first;
        d.last = last;
        const Document doc = buildPaySheet(d);
        // The title has to appear both as the document's own title and as text on the page.
        QCOMPARE(doc.title, title);
        QVERIFY(checks::find(doc.pages[0], title));
    }

    // Rewards and penalties net out in the totals; totals have no grouping, row amounts do; the workload
    // prints as stored; an empty cell is blank and adds nothing.
    void rowAndTotalTexts() {
        PaySheetData d{kFirst, kLast, kBuilt, {}, {}};
        d.rows.push_back({QStringLiteral("张三"), QStringLiteral("车工"), cell(QStringLiteral("12.5")),
                          cell(QStringLiteral("1234.5")), cell(QStringLiteral("100")),
                          cell(QStringLiteral("-30")), cell(QStringLiteral("1304.5"))});
        // A row with only a penalty: its blank amounts must neither print as 0.00 nor disturb the
        // sums.
        d.rows.push_back({QStringLiteral("李四"), QString(), cell(QString()), cell(QString()),
                          cell(QString()), cell(QStringLiteral("-0.5")), cell(QStringLiteral("-0.5"))});
        d.totals = sumTotals(d.rows);
        // Rewards and penalties share one total: 100 - 30 - 0.5 = 69.50. Net pay is 1304.5 - 0.5 =
        // 1304.00.
        QCOMPARE(totalsLines(d.totals),
                 QStringList({QStringLiteral("工量合计：12.50"), QStringLiteral("基本合计：1234.50"),
                              QStringLiteral("奖扣合计：69.50"), QStringLiteral("实发合计：1304.00")}));
        const Document doc = buildPaySheet(d);
        const Page& page = doc.pages[0];
        // Finds the nth data cell of a column from the top, header left out. Blank cells must
        // still be laid out as framed items, or the later rows would move up and the wrong cell
        // would be read.
        auto cellText = [&](int gridColumn, int nth) {
            QList<const TextItem*> column;
            for (const TextItem& t : page.texts)
                if (t.framed && t.column == gridColumn && t.background != QColor(255, 211, 38)) column << &t;
            std::sort(column.begin(), column.end(),
                      [](auto a, auto b) { return a->box.top() < b->box.top(); });
            return textOf(*column.at(nth));
        };
        QCOMPARE(cellText(3, 0), QStringLiteral("12.5"));
        QCOMPARE(cellText(4, 0), QStringLiteral("1,234.50"));
        QCOMPARE(cellText(5, 0), QStringLiteral("100.00"));
        QCOMPARE(cellText(6, 0), QStringLiteral("-30.00"));
        QCOMPARE(cellText(7, 0), QStringLiteral("1,304.50"));
        QCOMPARE(cellText(2, 1), QString());
        QCOMPARE(cellText(3, 1), QString());
        QCOMPARE(cellText(4, 1), QString());
        QCOMPARE(cellText(8, 0), QString());
        QCOMPARE(cellText(6, 1), QStringLiteral("-0.50"));
        QVERIFY(checks::find(
            page, QStringLiteral("工量合计：12.50\n基本合计：1234.50\n奖扣合计：69.50\n实发合计：1304.00")));
        QCOMPARE(groupedAmount(1234567.891), QStringLiteral("1,234,567.89"));
        QCOMPARE(groupedAmount(-1000), QStringLiteral("-1,000.00"));
        // Rounding carries into a fourth digit here, so the thousands separator has to be placed
        // after rounding.
        QCOMPARE(groupedAmount(999.995), QStringLiteral("1,000.00"));
    }

    // A name too wide for its cell wraps and the row grows instead of being cut.
    void longNameGrowsRow() {
        PaySheetData d = sheetOf(2);
        d.rows[0].name = QStringLiteral("欧阳司马诸葛上官慕容");
        const Document doc = buildPaySheet(d);
        const Page& page = doc.pages[0];
        const QList<const TextItem*> rows = rowNumbers(page);
        // The number cell is measured, not the name cell: the whole row must grow, and the next
        // row must start exactly at its lower edge.
        QVERIFY(rows[0]->box.height() > paysheet::kRowHeight);
        QCOMPARE(rows[1]->box.top(), rows[0]->box.bottom());
        for (const TextItem& t : page.texts)
            if (t.lines.join(QString()) == d.rows[0].name) QVERIFY(t.lines.size() >= 2);
    }

    // Job types come from the roster per worker id: none for a worker without one or no longer there, each
    // its own for two workers of the same name.
    void fillWritesJobTypes() {
        TempDb t;
        Database& db = t.db();
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (1, '车工'), (2, '包装')"));
        addWorker(db, 1, QStringLiteral("张三"), 1);
        addWorker(db, 2, QStringLiteral("张三"), 2);
        addWorker(db, 3, QStringLiteral("李四"), 0);
        addWorker(db, 4, QStringLiteral("王五"), 7);  // a job type that no longer exists
        // The two workers named 张三 are listed with id 2 first, so matching by name or by roster
        // order would swap their job types. Id 99 has no worker row at all, and id 3 has class 0,
        // which matches no job type.
        QVector<settle::SettlementRow> rows = {
            settlementRow(2, QStringLiteral("张三"), 5), settlementRow(1, QStringLiteral("张三"), 6),
            settlementRow(3, QStringLiteral("李四"), 7), settlementRow(4, QStringLiteral("王五"), 8),
            settlementRow(99, QStringLiteral("赵六"), 9)};
        rows[0].workload = 12.5;
        rows[0].rewards = 100;
        rows[0].penalties = -30;
        QList<int> steps;
        // Progress is reported once per row, counting from 1 up to the total.
        fillPaySheetTable(db, rows, [&](int done, int total) {
            QCOMPARE(total, 5);
            steps << done;
        });
        QCOMPARE(steps, QList<int>({1, 2, 3, 4, 5}));
        // The first column numbers the rows in the order given, not by worker id, and unset
        // amounts are stored blank.
        QCOMPARE(tableRows(db),
                 QStringList({QStringLiteral("1|张三|包装|12.5|5|100|-30|5"),
                              QStringLiteral("2|张三|车工||6|||6"), QStringLiteral("3|李四|||7|||7"),
                              QStringLiteral("4|王五|||8|||8"), QStringLiteral("5|赵六|||9|||9")}));

        const PaySheetData d = readPaySheetTable(db, kFirst, kLast, kBuilt);
        QCOMPARE(d.rows.size(), 5);
        QCOMPARE(d.rows[0].jobType, QStringLiteral("包装"));
        QCOMPARE(d.rows[0].workload.text, QStringLiteral("12.5"));
        QCOMPARE(d.rows[0].workload.number, std::optional<double>(12.5));
        // A blank must read back as no number rather than 0, so that it prints blank again.
        QCOMPARE(d.rows[1].rewards.number, std::nullopt);
        // The totals are worked out on reading: 5 + 6 + 7 + 8 + 9 = 35 for base wage, and 100 - 30
        // = 70 for rewards and penalties.
        QCOMPARE(d.totals.baseWage, 35.0);
        QCOMPARE(d.totals.rewardsAndPenalties, 70.0);

        // Filling replaces the earlier contents, so an empty list leaves an empty table. The
        // progress callback may be left out.
        fillPaySheetTable(db, {});
        QVERIFY(tableRows(db).isEmpty());
        QVERIFY(readPaySheetTable(db, kFirst, kLast, kBuilt).rows.isEmpty());
    }

    // A failure part-way leaves the previous sheet's rows, not half of the new one.
    void fillIsAllOrNothing() {
        TempDb t;
        Database& db = t.db();
        fillPaySheetTable(
            db, {settlementRow(1, QStringLiteral("旧一"), 1), settlementRow(2, QStringLiteral("旧二"), 2)});
        const QStringList before = tableRows(db);
        // Only the second new row is refused, so the failure comes once the fill is under way.
        // Removing the old rows and adding the new ones must therefore be undone together.
        TempDb::refuseInsert(db, QStringLiteral("temp_ffb"), QStringLiteral("NEW.workername = '坏'"),
                             QStringLiteral("refused"));
        QVERIFY_THROWS_EXCEPTION(DbError, fillPaySheetTable(db, {settlementRow(1, QStringLiteral("新一"), 1),
                                                                 settlementRow(2, QStringLiteral("坏"), 2)}));
        QCOMPARE(tableRows(db), before);
    }

    // The painter's fonts are the substitutes, and measuring agrees with them.
    void fontsAreTheSubstitutes() {
        // QFontInfo tells which family was really picked, not the one asked for, so a font missing
        // on the machine fails here instead of quietly changing widths and page breaks.
        for (const auto& [font, family] : {std::pair{songti(13), QStringLiteral("Noto Serif CJK SC")},
                                           std::pair{heiti(24), QStringLiteral("Noto Sans CJK SC")},
                                           std::pair{arial(13), QStringLiteral("Liberation Sans")}})
            QCOMPARE(QFontInfo(drawingFont(font)).family(), family);
        // Ten ideographs of 16 units are 160 units wide, to within a rounding.
        QVERIFY(qAbs(textWidth(QStringLiteral("一二三四五六七八九十"), songti(16)) - 160) < 0.5);
        // Four ideographs take 64 units and fit into 64.5, a fifth would need 80; ten therefore
        // break into 4, 4 and 2.
        QCOMPARE(
            breakLines(QStringLiteral("一二三四五六七八九十"), songti(16), 64.5),
            QStringList({QStringLiteral("一二三四"), QStringLiteral("五六七八"), QStringLiteral("九十")}));
        // With no spaces to break at, the text has to be split inside the word to keep to the
        // width.
        QVERIFY(breakLines(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), arial(13), 60).size() > 3);
    }
};

// Supplies main, which creates the application object and runs the private slots as tests. The moc
// output is included below because a Q_OBJECT class defined in a .cpp file needs it in the same
// file.
QTEST_MAIN(TestPaySheet)
#include "test_pay_sheet.moc"

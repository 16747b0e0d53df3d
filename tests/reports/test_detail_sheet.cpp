// The personal detail sheet as laid out: title, table, wrapping, pages down and across.
// Rows are written as short lists of the columns a case is about; the rest stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <QtTest>

#include <set>

#include "report_checks.h"
#include "reports/detail_sheet.h"
#include "reports/text_layout.h"
#include "support/test_support.h"

using namespace report;
using checks::textOf;

namespace {

const QDate kFirst(2024, 3, 1), kLast(2024, 3, 31), kBuilt(2024, 4, 2);
const QString kTitle = QStringLiteral("2024.3.1——2024.3.31张三明细表");
const double kFooterTop = mm(297) - detailsheet::kMarginTop - detailsheet::kFooterBand;
const QColor kOrange(255, 211, 38);

settle::DetailRow wageRow(int day) {
    return {QStringLiteral("2024-03-%1").arg(day % 28 + 1, 2, 10, QLatin1Char('0')), QStringLiteral("计件"),
            12.5, 35, QString()};
}

DetailSheetData sheetOf(const QVector<settle::DetailRow>& rows) {
    return {QStringLiteral("张三"), kFirst, kLast, kBuilt, rows};
}

DetailSheetData wageRows(int n) {
    QVector<settle::DetailRow> rows;
    for (int i = 0; i < n; ++i) rows << wageRow(i);
    return sheetOf(rows);
}

// The table's cells of a page by grid row, left to right, header row included.
QMap<int, QStringList> table(const Page& page) {
    QMap<int, QList<const TextItem*>> byRow;
    for (const TextItem& t : page.texts)
        if (t.framed) byRow[t.row] << &t;
    QMap<int, QStringList> out;
    for (auto it = byRow.begin(); it != byRow.end(); ++it) {
        std::sort(it->begin(), it->end(), [](auto a, auto b) { return a->box.left() < b->box.left(); });
        for (const TextItem* t : *it) out[it.key()] << textOf(*t);
    }
    return out;
}

QList<const TextItem*> headerCells(const Page& page) {
    QList<const TextItem*> out;
    for (const TextItem& t : page.texts)
        if (t.framed && t.background == kOrange) out << &t;
    std::sort(out.begin(), out.end(), [](auto a, auto b) { return a->box.left() < b->box.left(); });
    return out;
}

}  // namespace

class TestDetailSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setupTestApplication(); }

    void headersAndTitles() {
        const QStringList h = detailHeaders();
        QCOMPARE(h.size(), 5);
        QCOMPARE(h[0], QString::fromUtf16(u"\u3000日 \u3000期\u3000"));
        QCOMPARE(h[0].count(QLatin1Char(' ')), 1);
        QCOMPARE(h[1], QString::fromUtf16(u"\u3000\u3000类\u3000\u3000型\u3000\u3000"));
        QCOMPARE(h[2], QString::fromUtf16(u"\u3000工作量\u3000"));
        QCOMPARE(h[3], QString::fromUtf16(u"\u3000金额\u3000"));
        QCOMPARE(h[4], QString::fromUtf16(
                           u"\u3000\u3000\u3000\u3000\u3000说\u3000\u3000明\u3000\u3000\u3000\u3000\u3000"));
        QCOMPARE(detailSheetTitle(QDate(2011, 3, 7), QDate(2011, 3, 7), QStringLiteral("李四")),
                 QStringLiteral("2011.3.7——2011.3.7李四明细表"));
        QCOMPARE(detailSheetTitle(kFirst, kLast, QStringLiteral("张三")), kTitle);
    }

    // An empty list: title, date and page number, and no table at all.
    void emptyList() {
        const Document doc = buildDetailSheet(sheetOf({}));
        QCOMPARE(int(doc.pages.size()), 1);
        const Page& page = doc.pages[0];
        QVERIFY(checks::find(page, kTitle));
        QVERIFY(checks::find(page, QStringLiteral("2024/4/2")));
        QVERIFY(checks::find(page, QStringLiteral("1")));
        QCOMPARE(int(page.texts.size()), 3);
        QVERIFY(page.rects.empty());
        QVERIFY(page.lines.empty());
    }

    // A wage row leaves the explanation empty, a record the workload; texts print as typed, identical rows
    // stay two rows, and the header cells are orange, centred and framed.
    void rowsAsListed() {
        QVector<settle::DetailRow> rows = {
            wageRow(0),
            wageRow(0),
            {QStringLiteral("2024-03-05"), QStringLiteral("奖励"), std::nullopt, 20,
             QStringLiteral("[Date] 1+1 <b>")},
            {QStringLiteral("2024-03-06"), QStringLiteral("扣罚"), std::nullopt, -20, QString()}};
        const Document doc = buildDetailSheet(sheetOf(rows));
        const Page& page = doc.pages[0];
        const QList<QStringList> cells = table(page).values();
        QCOMPARE(cells.size(), 5);
        QCOMPARE(cells[0], detailHeaders());
        const QStringList wage = {QStringLiteral("2024/3/1"), QStringLiteral("计件"), QStringLiteral("12.5"),
                                  QStringLiteral("35"), QString()};
        QCOMPARE(cells[1], wage);
        QCOMPARE(cells[2], wage);
        QCOMPARE(cells[3], QStringList({QStringLiteral("2024/3/5"), QStringLiteral("奖励"), QString(),
                                        QStringLiteral("20"), QStringLiteral("[Date] 1+1 <b>")}));
        QCOMPARE(cells[4][3], QStringLiteral("-20"));
        for (const TextItem* h : headerCells(page)) {
            QCOMPARE(h->alignment, int(Qt::AlignCenter));
            QCOMPARE(h->font.family, QStringLiteral("Noto Serif CJK SC"));
            QCOMPARE(h->font.pixelSize, 16.0);
        }
        // The table starts at its stored top on the first page, under the title.
        QCOMPARE(headerCells(page).first()->box.top(), detailsheet::kMarginTop + detailsheet::kTableTop);
        QCOMPARE(headerCells(page).first()->box.left(), detailsheet::kMarginLeft);
    }

    // Each column as wide as its widest text plus the gaps; the header's spaces set the least width; an
    // explanation wider than 500 units wraps and makes its row taller.
    void widthsAndWrapping() {
        const QString longText = QString(60, QChar(0x5DE5));  // 60 ideographs: 960 units in one line
        QVector<settle::DetailRow> rows = {
            wageRow(0), {QStringLiteral("2024-03-05"), QStringLiteral("奖励"), std::nullopt, 20, longText}};
        const Document doc = buildDetailSheet(sheetOf(rows));
        QCOMPARE(doc.grid.columnWidths.size(), size_t(5));
        const Font f = songti(16);
        QCOMPARE(doc.grid.columnWidths[1], textWidth(detailHeaders()[1], f) + 6);
        QCOMPARE(doc.grid.columnWidths[4], detailsheet::kMaxColumnWidth);
        const TextItem* wrapped = nullptr;
        for (const Page& p : doc.pages)
            for (const TextItem& t : p.texts)
                if (t.lines.join(QString()) == longText) wrapped = &t;
        QVERIFY(wrapped);
        QVERIFY(wrapped->lines.size() >= 2);
        for (const QString& line : wrapped->lines)
            QVERIFY(textWidth(line, f) <= detailsheet::kMaxColumnWidth - 6 + 1e-6);
        QCOMPARE(wrapped->box.height(), wrapped->lines.size() * linePitch(f) + 6);
        QVERIFY(wrapped->box.height() > detailsheet::kCellHeight);
    }

    // Pages down: the title on the first page only, date, page number and the header row on every page,
    // every row once and in order, nothing reaching into the footer.
    void pagesDown_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("one") << 1;
        QTest::newRow("three pages") << 100;
        QTest::newRow("ten years") << 1200;
    }
    void pagesDown() {
        QFETCH(int, rows);
        const Document doc = buildDetailSheet(wageRows(rows));
        if (rows > 50) QVERIFY(doc.pages.size() >= 3);
        int seen = 0;
        for (size_t p = 0; p < doc.pages.size(); ++p) {
            const Page& page = doc.pages[p];
            const QString number = QString::number(p + 1);
            QCOMPARE(checks::count(page, kTitle), p == 0 ? 1 : 0);
            QCOMPARE(checks::count(page, QStringLiteral("2024/4/2")), 1);
            QVERIFY(checks::find(page, number));
            QVERIFY(checks::bodyBottom(page, number) <= kFooterTop + 1e-6);
            const QList<QStringList> cells = table(page).values();
            QCOMPARE(cells.first(), detailHeaders());
            if (p > 0)
                QCOMPARE(headerCells(page).first()->box.top(),
                         detailsheet::kMarginTop + detailsheet::kHeaderBand);
            for (int i = 1; i < cells.size(); ++i) {
                QCOMPARE(cells[i][0], QStringLiteral("2024/3/%1").arg(seen % 28 + 1));
                ++seen;
            }
        }
        QCOMPARE(seen, rows);
    }

    // Columns wider than the page go to further pages, across first, then down; every column of every
    // row exactly once.
    void pagesAcross() {
        const QString longText = QString(40, QChar(0x8BF4));  // 640 units: the explanation column gets 500
        QVector<settle::DetailRow> rows;
        for (int i = 0; i < 80; ++i)
            rows << settle::DetailRow{QStringLiteral("2024-03-01"), QStringLiteral("奖励"), std::nullopt,
                                      double(i), longText, {}, {}};
        const Document doc = buildDetailSheet(sheetOf(rows));
        QVERIFY(doc.grid.columnBreaks == std::vector<int>{4});
        QVERIFY(doc.pages.size() >= 4);
        QCOMPARE(doc.pages.size() % 2, size_t(0));
        std::map<std::pair<int, int>, int> cellCount;  // (value row, column) -> times printed
        for (size_t p = 0; p < doc.pages.size(); ++p) {
            const Page& page = doc.pages[p];
            QCOMPARE(checks::count(page, kTitle), p == 0 ? 1 : 0);
            QVERIFY(checks::find(page, QString::number(p + 1)));
            for (const TextItem* h : headerCells(page))
                QVERIFY(h->box.right() <= mm(210) - detailsheet::kMarginLeft + 1e-6);
            std::set<int> columns;
            for (const TextItem& t : page.texts)
                if (t.framed && t.background != kOrange) {
                    columns.insert(t.column);
                    ++cellCount[{t.row, t.column}];
                }
            // Odd pages hold the first four columns, even pages the explanation of the same rows.
            QCOMPARE(columns, p % 2 == 0 ? std::set<int>({0, 1, 2, 3}) : std::set<int>({4}));
            if (p % 2 == 1) {
                QCOMPARE(table(page).keys(), table(doc.pages[p - 1]).keys());
            }
        }
        QCOMPARE(int(cellCount.size()), 80 * 5);
        for (const auto& [cell, n] : cellCount) QCOMPARE(n, 1);
    }

    // An explanation taller than a whole page is split at a line boundary and continues on the next page.
    void rowTallerThanAPage() {
        QString huge;
        for (int i = 0; i < 2500; ++i) huge += QChar(0x4E00 + i % 500);
        const Document doc = buildDetailSheet(
            sheetOf({{QStringLiteral("2024-03-01"), QStringLiteral("奖励"), std::nullopt, 1, huge}}));
        QString printed;
        for (size_t p = 0; p < doc.pages.size(); ++p) {
            QVERIFY(checks::bodyBottom(doc.pages[p], QString::number(p + 1)) <= kFooterTop + 1e-6);
            for (const TextItem& t : doc.pages[p].texts)
                if (t.framed && t.column == 4 && t.background != kOrange) printed += t.lines.join(QString());
        }
        QVERIFY(doc.pages.size() >= 4);
        QCOMPARE(printed, huge);
    }
};

QTEST_MAIN(TestDetailSheet)
#include "test_detail_sheet.moc"

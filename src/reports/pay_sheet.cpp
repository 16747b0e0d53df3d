/*
 * Turns the settlement list of a period into a printable wage sheet. The rows first go into the
 * table temp_ffb as text, are read back with their numbers parsed and summed, and are then laid
 * out as pages that also carry a spreadsheet grid. The table has no place for advances, so
 * addAdvances has to run between reading and layout when the sheet should show them. Text and
 * number travel side by side: the text is what gets printed, the number feeds the totals and the
 * spreadsheet cells.
 */
#include "reports/pay_sheet.h"


#include <cmath>

#include "reports/sheet_layout.h"
#include "reports/text_layout.h"
#include "store/database.h"
#include "core/texts.h"

namespace report {

using namespace paysheet;

namespace {

const QColor kShade(242, 242, 242);

// The sheet's columns: their captions and left edges.
struct Columns {
    QStringList headers;
    std::vector<double> left;
    int count() const { return int(left.size()); }
    // The last column has no right neighbour and ends at the table's edge. Without advances, the
    // remark column runs from 600.95 to 680.32 and is 79.37 wide.
    double right(int c) const { return c + 1 < count() ? left[size_t(c) + 1] : kTableWidth; }
};

// Captions and left edges must agree in count and order, nine or ten of each, and rowCells must
// push its cells in the same order, because buildPaySheet matches all three by index.
Columns columnsOf(bool withAdvances) {
    Columns c;
    c.headers = {QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("工种"), QStringLiteral("工作量"),
                 QStringLiteral("基本工资"), QStringLiteral("奖励"), QStringLiteral("扣罚")};
    if (withAdvances) c.headers << QStringLiteral("借支");
    c.headers << QStringLiteral("实发工资") << QStringLiteral("备注");
    if (withAdvances)
        c.left.assign(std::begin(kColumnLeftWithAdvances), std::end(kColumnLeftWithAdvances));
    else
        c.left.assign(std::begin(kColumnLeft), std::end(kColumnLeft));
    return c;
}

// Text that is no number is kept with an empty number instead of being refused here; sumTotals
// decides later whether that is an error.
PayCell cellOf(const QString& text) {
    return {text, numberOf(text)};
}

}  // namespace

QString paySheetTitle(const QDate& first, const QDate& last) {
    return periodText(first, last) + QStringLiteral("工资发放表");
}

QStringList totalsLines(const PaySheetTotals& t, bool withAdvances) {
    QStringList lines = {QStringLiteral("工量合计：") + texts::money(t.workload),
                         QStringLiteral("基本合计：") + texts::money(t.baseWage),
                         QStringLiteral("奖扣合计：") + texts::money(t.rewardsAndPenalties)};
    if (withAdvances) lines << QStringLiteral("借支合计：") + texts::money(t.advances);
    return lines << QStringLiteral("实发合计：") + texts::money(t.netPay);
}

// The number handed on is rounded to cents, so the spreadsheet does not hold digits the printed
// text hides: 1234.567 becomes 1234.57.
AmountCell amountCell(const QString& text) {
    const std::optional<double> number = numberOf(text);
    if (!number) return {withoutControls(text), std::nullopt, QString()};
    return {groupedAmount(*number), std::round(*number * 100) / 100, QStringLiteral("#,##0.00")};
}

QString groupedAmount(double value) {
    // The totals' rounding (half away from zero on the decimal the user sees), then the groups.
    return texts::groupedMoney(value);
}

// Penalties are added as they stand, so one lowers the sum only if its text carries a minus sign:
// a reward of 100 and a penalty of -30 give 70. Empty cells are skipped before the number check,
// which is why rows without advances pass.
PaySheetTotals sumTotals(const QVector<PaySheetRow>& rows) {
    PaySheetTotals t;
    auto add = [](double& sum, const PayCell& c) {
        if (c.text.isEmpty()) return;
        if (!c.number) throw DbError(QStringLiteral("“%1”不是有效的数字").arg(c.text));
        sum += *c.number;
    };
    for (const PaySheetRow& r : rows) {
        add(t.workload, r.workload);
        add(t.baseWage, r.baseWage);
        add(t.rewardsAndPenalties, r.rewards);
        add(t.rewardsAndPenalties, r.penalties);
        add(t.netPay, r.netPay);
        add(t.advances, r.advances);
    }
    return t;
}

void fillPaySheetTable(Database& db, const QVector<settle::SettlementRow>& rows,
                       const FillProgress& progress) {
    // Job types are loaded once into a map instead of being queried per row. The LEFT JOIN keeps
    // workers without a class, and the inner scope ends this query before the transaction starts.
    QHash<int, QString> jobTypes;
    {
        Query q = db.query(
            QStringLiteral("SELECT worker.id, worker_class.class_name FROM worker"
                           " LEFT JOIN worker_class ON worker.class_worker = worker_class.class_id"));
        while (q.next()) jobTypes.insert(q.integer(0), q.text(1));
    }
    const int total = int(rows.size());
    // The net pay is found by its caption, while the first five cells are taken by position: name,
    // workload, base wage, rewards, penalties. Reordering the settlement's columns therefore
    // affects the insert below.
    const int net = int(settle::settlementColumns().indexOf(QStringLiteral("实发工资")));
    // One transaction: a failure part-way leaves the previous sheet's rows, never half of this one.
    db.transaction([&] {
        db.exec(QStringLiteral("DELETE FROM temp_ffb"));
        Statement insert = db.prepare(
            QStringLiteral("INSERT INTO temp_ffb (xh, workername, classname, worknum, bsc, jl, kf, \"real\")"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < total; ++i) {
            const settle::SettlementRow& r = rows[i];
            const QStringList cells = r.cells();
            insert.run({i + 1, cells[0], jobTypes.value(r.workerId), cells[1], cells[2], cells[3], cells[4],
                        cells[net]});
            // This runs inside the transaction, so a report of total out of total still comes
            // before the commit.
            if (progress) progress(i + 1, total);
        }
    });
}

// The advances stay empty and withAdvances stays false, as the table does not store them. The
// order of the rows matters beyond looks: addAdvances pairs by position, and the printed line
// number is the position plus one, not the stored xh.
PaySheetData readPaySheetTable(Database& db, const QDate& first, const QDate& last, const QDate& built) {
    PaySheetData data{first, last, built, {}, {}};
    Query q =
        db.query(QStringLiteral("SELECT workername, classname, worknum, bsc, jl, kf, \"real\" FROM temp_ffb"
                                " ORDER BY rowid"));
    while (q.next()) {
        PaySheetRow r;
        r.name = q.text(0);
        r.jobType = q.text(1);
        r.workload = cellOf(q.text(2));
        r.baseWage = cellOf(q.text(3));
        r.rewards = cellOf(q.text(4));
        r.penalties = cellOf(q.text(5));
        r.netPay = cellOf(q.text(6));
        data.rows.push_back(std::move(r));
    }
    data.totals = sumTotals(data.rows);
    return data;
}

void addAdvances(PaySheetData& data, const QVector<settle::SettlementRow>& rows) {
    if (rows.size() != data.rows.size())
        throw DbError(QStringLiteral("工资表的行数（%1）与结算列表（%2）不同，请重新结算后再导出。")
                          .arg(data.rows.size())
                          .arg(rows.size()));
    const int column = int(settle::settlementColumns().indexOf(QStringLiteral("借支")));
    data.withAdvances = settle::anyAdvance(rows);
    // The cells are filled even when no row has an advance; withAdvances alone decides whether the
    // column and its total are printed.
    for (int i = 0; i < rows.size(); ++i) data.rows[i].advances = cellOf(rows[i].cells()[column]);
    // All sums are rebuilt from the rows rather than adjusted, so calling this again does not
    // count the advances twice.
    data.totals = sumTotals(data.rows);
}

namespace {

const Gaps kCellGaps{2, 1, 2, 1};

// One data row's cells in column order: text, font, alignment, spreadsheet number and format.
struct RowCell {
    QString text;
    Font font;
    int alignment;
    std::optional<double> number;
    QString numberFormat;
};

std::vector<RowCell> rowCells(const PaySheetRow& r, int line, bool withAdvances) {
    const Font serif = songti(13), sans = arial(13);
    const int centred = Qt::AlignCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    auto amount = [&](const PayCell& c) -> RowCell {
        // The text goes through amountCell, which the pay slips use too, so both print the same
        // amount in the same way.
        const AmountCell a = amountCell(c.text);
        return {a.text, sans, right, a.number, a.numberFormat};
    };
    std::vector<RowCell> cells = {
        {QString::number(line), serif, centred, double(line), QString()},
        {withoutControls(r.name), serif, centred, std::nullopt, QString()},
        {withoutControls(r.jobType), serif, centred, std::nullopt, QString()},
        // The workload is printed as the list showed it; the spreadsheet still gets the number.
        {withoutControls(r.workload.text), sans, right, r.workload.number, QString()},
        amount(r.baseWage),
        amount(r.rewards),
        amount(r.penalties),
    };
    if (withAdvances) cells.push_back(amount(r.advances));
    cells.push_back(amount(r.netPay));
    // The remark is blank but still needs its cell, since the layout reads one for every column
    // and gives it shading and a frame.
    cells.push_back({QString(), serif, centred, std::nullopt, QString()});
    return cells;
}

}  // namespace

// Works in two passes. All cells are first broken into lines, which gives the row heights
// pagination needs; then each page is drawn from top to bottom with y as the running position.
// Each band or row drawn also adds a grid row, and the order of those addGridRow calls fixes the
// spreadsheet's row numbers.
Document buildPaySheet(const PaySheetData& data) {
    Document doc;
    doc.title = paySheetTitle(data.first, data.last);
    doc.sheetName = QStringLiteral("工资发放表");
    doc.paperSize = QSizeF(mm(210), mm(297));
    doc.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    const Columns columns = columnsOf(data.withAdvances);
    const int columnCount = columns.count();
    auto columnRight = [&](int c) { return columns.right(c); };
    const std::vector<double>& columnLeft = columns.left;
    for (int c = 0; c < columnCount; ++c) doc.grid.columnWidths.push_back(columnRight(c) - columnLeft[size_t(c)]);

    const double left = kMargin, top = kMargin;
    const double footerTop = doc.paperSize.height() - kMargin - kFooterBand;
    // Absolute positions on the page, one more than there are columns, so cell c lies between
    // edges[c] and edges[c + 1].
    std::vector<double> edges;
    for (int c = 0; c < columnCount; ++c) edges.push_back(left + columnLeft[size_t(c)]);
    edges.push_back(left + kTableWidth);

    // Every cell's lines, broken once to the column's inner width.
    std::vector<std::vector<RowCell>> cells;
    // Both vectors are indexed by data row, and a placed row's index leads back into them while
    // drawing.
    std::vector<RowBlock> blocks;
    cells.reserve(size_t(data.rows.size()));
    blocks.reserve(size_t(data.rows.size()));
    for (int i = 0; i < data.rows.size(); ++i) {
        cells.push_back(rowCells(data.rows[i], i + 1, data.withAdvances));
        RowBlock b;
        b.minHeight = kRowHeight;
        for (int c = 0; c < columnCount; ++c) {
            const RowCell& rc = cells.back()[size_t(c)];
            const double inner = columnRight(c) - columnLeft[size_t(c)] - kCellGaps.left - kCellGaps.right;
            b.cells.push_back(
                {breakLines(rc.text, rc.font, inner), linePitch(rc.font), kCellGaps.top, kCellGaps.bottom});
        }
        blocks.push_back(std::move(b));
    }

    // The first page loses the totals band as well. With footerTop at about 1043.15, it has about
    // 842.84 left, enough for 31 rows of kRowHeight, and later pages have about 918.43, enough for
    // 34. These heights must match how far y advances before the data rows.
    const double firstBody = footerTop - (top + kTitleBand + kHeaderBand);
    const double nextBody = footerTop - (top + kHeaderBand);
    const auto pages = paginate(blocks, firstBody, nextBody);

    const std::vector<HeaderCell> header = headerCells(columns.headers, edges, songti(13), kCellGaps);

    const QString dateText = texts::shortDate(data.built);
    for (size_t p = 0; p < pages.size(); ++p) {
        Page page;
        double y = top;
        // Taken before this page adds any grid row, so the break falls just above the page's first
        // one.
        const int firstGridRow = int(doc.grid.rowHeights.size());
        if (p > 0) doc.grid.rowBreaks.push_back(firstGridRow);

        if (p == 0) {
            TextItem totals = placeLines(QRectF(left + 552.81, y + 0.78, 120.94, 68.03),
                                         totalsLines(data.totals, data.withAdvances), songti(13),
                                         Qt::AlignLeft | Qt::AlignVCenter, kCellGaps);
            totals.row = addGridRow(doc, kTitleBand);
            totals.column = columnCount - 2;
            totals.columnSpan = 2;
            page.texts.push_back(std::move(totals));
            y += kTitleBand;
        }

        // Page header: title, date, and the column header row on its orange band.
        TextItem title = placeText(QRectF(left + 15.12, y, 653.86, 26.46), doc.title, heiti(24),
                                   Qt::AlignHCenter | Qt::AlignTop, kCellGaps);
        // The three grid rows of the header add up to its printed band: 22.68 + 18.89 + 26.46 =
        // 68.03. The items are placed by offsets from y, which moves only once, after all three.
        title.row = addGridRow(doc, 22.68);
        title.column = 0;
        title.columnSpan = columnCount;
        page.texts.push_back(std::move(title));
        TextItem date = placeText(QRectF(left + 600.95, y + 22.68, 79.37, 18.90), dateText, songti(13),
                                  Qt::AlignRight | Qt::AlignTop, kCellGaps, false);
        date.row = addGridRow(doc, kHeaderRowTop - 22.68);
        date.column = columnCount - 1;
        page.texts.push_back(std::move(date));

        addHeaderRow(page, left, y + kHeaderRowTop, kRowHeight, header, songti(13), kCellGaps,
                     addGridRow(doc, kRowHeight));
        y += kHeaderBand;

        // Data rows. The shading counts rows from the first row of the sheet, not of the page.
        for (const PlacedRow& placed : pages[p]) {
            const bool shaded = placed.index % 2 == 1;
            if (shaded) page.rects.push_back({QRectF(left, y, kTableWidth, placed.height), kShade});
            const int gridRow = addGridRow(doc, placed.height);
            const std::vector<RowCell>& rc = cells[size_t(placed.index)];
            for (int c = 0; c < columnCount; ++c) {
                const QRectF box(edges[size_t(c)], y, edges[size_t(c) + 1] - edges[size_t(c)], placed.height);
                TextItem t = placeLines(box, placed.block.cells[size_t(c)].lines, rc[size_t(c)].font,
                                        rc[size_t(c)].alignment, kCellGaps);
                t.row = gridRow;
                t.column = c;
                t.framed = true;
                if (shaded) t.background = kShade;
                // A row split over two pages keeps its number in the part that shows the row's texts.
                if (placed.block.cells[size_t(c)].lines.size() ==
                    blocks[size_t(placed.index)].cells[size_t(c)].lines.size())
                    t.text = rc[size_t(c)].text;
                // Each part of a split row is a grid row of its own. A one-line amount has no
                // lines in the other part, so its number is left out there and a spreadsheet sum
                // does not count it twice. A cell with empty text has no lines in either part and
                // passes by the second test.
                if (!t.lines.isEmpty() || rc[size_t(c)].text.isEmpty()) {
                    t.number = rc[size_t(c)].number;
                    t.numberFormat = rc[size_t(c)].numberFormat;
                }
                page.texts.push_back(std::move(t));
            }
            addRowFrames(page, y, placed.height, edges, true);
            y += placed.height;
        }

        TextItem footer =
            placeText(QRectF(left + 298.58, footerTop + 3.78, 79.37, 18.90),
                      QStringLiteral("第%1页").arg(p + 1), arial(13), Qt::AlignCenter, kCellGaps, false);
        // Counted from 0, column 4 is the middle one of the nine-column sheet.
        footer.column = 4;
        addPageFooter(doc, page, y, footerTop, kFooterBand, std::move(footer));
        doc.pages.push_back(std::move(page));
    }
    return doc;
}

}  // namespace report

// Sheet rows are written as brace lists of the columns a test sets; the rest stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The exported files read back with real readers: poppler for PDF, openpyxl for the spreadsheet,
// Python's HTML parser, and Qt's JPEG reader.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "reports/detail_sheet.h"
#include "reports/pay_sheet.h"
#include "reports/writers.h"
#include "support/test_support.h"

using namespace report;

namespace {

// Exports sample pay and detail sheets as PDF, spreadsheet, HTML and JPEG, then checks each result
// through an independent reader rather than the writers' own code. The set-up builds one shared
// three-page pay sheet and finds a usable Python before the tests run. A typical test writes a
// file into the temporary folder, passes it to a command-line tool or a Python script, and
// compares the text or JSON that comes back with the sheet. The writers return an error text, so
// an empty string means success throughout.
const QString kHostile = QStringLiteral("<script>alert(1)</script> & \"x\"");
// Spreadsheet programs take text beginning with an equals sign for a formula. The writer has to
// store this name as plain text, or the cell would show 3 instead of the name.
const QString kFormulaName = QStringLiteral("=1+2");

// Pairs the shown text with its number when it parses as one. "12.5" gives 12.5, while an empty
// string fails to parse and gives no number, which is how a blank cell differs from a zero.
PayCell cell(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    return {text, ok ? std::optional<double>(v) : std::nullopt};
}

// 70 rows: three pages, with a hostile name, a name that looks like a formula and a row of empty cells.
Document paySheet() {
    // The three dates are the first and last day of the period and a later date. The rows and
    // totals start empty and are filled below.
    PaySheetData d{QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 4, 2), {}, {}};
    // Each row adds up: 1234.5 + 100 - 30 = 1304.5. The totals expected in the tests rest on these
    // amounts, so changing one here means changing them there.
    for (int i = 0; i < 70; ++i)
        d.rows.push_back({QStringLiteral("工人%1").arg(i + 1), QStringLiteral("车工"),
                          cell(QStringLiteral("12.5")), cell(QStringLiteral("1234.5")),
                          cell(QStringLiteral("100")), cell(QStringLiteral("-30")),
                          cell(QStringLiteral("1304.5"))});
    // These replacements keep the amounts of the first two rows, so both still count in the
    // totals.
    d.rows[0].name = kHostile;
    d.rows[1].name = kFormulaName;
    // The whole row is replaced, so it has a name but no amounts. That leaves 69 rows with
    // figures, the factor behind the sums and cell counts in the spreadsheet test.
    d.rows[2] = {QStringLiteral("@SUM(A1)"),
                 QString(),
                 cell(QString()),
                 cell(QString()),
                 cell(QString()),
                 cell(QString()),
                 cell(QString())};
    // The totals are taken after the special rows are in place. Summed earlier, they would still
    // include the amounts of the row that was blanked.
    d.totals = sumTotals(d.rows);
    return buildPaySheet(d);
}

// The exit code stays -1 when the program could not be started, so callers that compare it with 0
// see a failure without a separate flag.
struct Run {
    int exitCode = -1;
    QString out;
};

// Runs a program to its end, feeding it the input on standard input. Standard output alone is
// returned, so warnings on the error channel can't spoil JSON that a script prints.
Run run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted()) return {};
    p.write(input);
    // Python started with "-" reads its script up to the end of input. Without closing the channel
    // it would keep waiting for more until the time limit.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

// A Python that can read spreadsheets: the system's first, since a user-installed one may lack openpyxl.
QString pythonWith(const QString& module) {
    // Each candidate has to import the module, not merely exist. One that can't start reports -1
    // and one without the module exits with an error, so both are passed over.
    for (const QString& candidate :
         {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3"))})
        if (!candidate.isEmpty() && QFile::exists(candidate) &&
            run(candidate, {QStringLiteral("-c"), QStringLiteral("import ") + module}).exitCode == 0)
            return candidate;
    // An empty path tells the caller that no candidate could import the module.
    return {};
}

}  // namespace

class TestReportFiles : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other tests and skips them if a check here fails, so they may
    // rely on the document, the folder and the Python path being ready.
    void initTestCase() {
        setupTestApplication();
        QVERIFY(dir_.isValid());
        doc_ = paySheet();
        // Several tests have the three pages built into their expected values: the PDF progress
        // steps, the spreadsheet's breaks, headers and footers, the HTML tables and the JPEG
        // names. A change in row count or layout shows up here first.
        QCOMPARE(int(doc_.pages.size()), 3);
        // The readers are part of the test set-up (./test installs them): without one, nothing is checked.
        for (const char* tool : {"pdfinfo", "pdffonts", "pdftotext"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 (poppler-utils) is missing").arg(QLatin1String(tool))));
        python_ = pythonWith(QStringLiteral("openpyxl"));
        QVERIFY2(!python_.isEmpty(), "python3 with openpyxl is missing");
    }

    void pdf() {
        const QString path = dir_.filePath(QStringLiteral("sheet.pdf"));
        QList<int> steps;
        QCOMPARE(writePdf(doc_, path, [&](int done, int) { steps << done; }), QString());
        // Progress is reported once per finished page, counted from 1 and in order.
        QCOMPARE(steps, QList<int>({1, 2, 3}));
        const QString info = run(QStringLiteral("pdfinfo"), {path}).out;
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
        // A4 is 210 x 297 mm, or about 595.28 x 841.89 points. The pattern accepts a height
        // printed as 841 or 842 with decimals, and pdfinfo must recognise the format by name.
        QVERIFY2(info.contains(QRegularExpression(
                     QStringLiteral("Page size:\\s+595[.0-9]* x 84[12][.0-9]* pts \\(A4\\)"))),
                 qPrintable(info));

        // The three fonts embedded, and no other (a Japanese fallback would show here).
        const QStringList fonts = run(QStringLiteral("pdffonts"), {path}).out.split(QLatin1Char('\n')).mid(2);
        // The two heading lines of pdffonts are already cut off, so what remains is one line per
        // font.
        QStringList embedded;
        for (const QString& line : fonts) {
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            // The output ends in a newline, which leaves an empty last element after the split. It
            // has too few fields and is skipped.
            if (f.size() < 5) continue;
            QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line));
            embedded << f[0].section(QLatin1Char('+'), -1);  // without the subset's tag
        }
        // Sorting makes the comparison independent of the order in which pdffonts lists the fonts.
        // The full list is compared, so an extra font or one listed twice fails as well.
        embedded.sort();
        QCOMPARE(embedded,
                 QStringList({QStringLiteral("LiberationSans"), QStringLiteral("NotoSansCJKsc-Regular"),
                              QStringLiteral("NotoSerifCJKsc-Regular")}));

        // The last page is read by itself, so its page number, title and last worker must be on
        // that page and not merely somewhere in the file.
        const QString page3 =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"),
                                              QStringLiteral("3"), path, QStringLiteral("-")})
                .out;
        QVERIFY2(page3.contains(QStringLiteral("第3页")), qPrintable(page3));
        QVERIFY(page3.contains(QStringLiteral("2024.3.1——2024.3.31工资发放表")));
        QVERIFY(page3.contains(QStringLiteral("1,234.50")));
        QVERIFY(page3.contains(QStringLiteral("工人70")));
        const QString page1 = run(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")})
                                  .out;
        // The hostile name wraps in its narrow cell; each of its lines is there as laid out (pdftotext
        // may move a digit next to the row number, so lines with digits are left out).
        int hostileLines = 0;
        for (const TextItem& t : doc_.pages[0].texts)
            if (t.text == kHostile)
                for (const QString& line : t.lines) {
                    // The line holding the 1 of "alert(1)" is one that this skips.
                    if (line.contains(QRegularExpression(QStringLiteral("[0-9]")))) continue;
                    QVERIFY2(page1.contains(line), qPrintable(line + QStringLiteral(" in ") + page1));
                    ++hostileLines;
                }
        // Guards against an empty loop: if the name were not found in the layout, or had not
        // wrapped, the checks above would pass without testing much.
        QVERIFY(hostileLines >= 2);
        QVERIFY(page1.contains(QStringLiteral("90010.50")));  // the net total, without grouping
    }

    // The text layer holds the characters that were drawn: a reader searching the PDF for a name, a header
    // or a title finds it as stored (look-alike radicals, ligatures and digits included).
    void pdfTextLayer_data() {
        // Each row below runs the test once, with its name used both as the first worker of a pay
        // sheet and as the subject of a detail sheet.
        QTest::addColumn<QString>("name");
        QTest::newRow("ideographs with radical look-alikes") << QStringLiteral("高涛");
        QTest::newRow("digits only") << QStringLiteral("2024");
        QTest::newRow("latin") << QStringLiteral("Li Lei 3");
    }
    void pdfTextLayer() {
        QFETCH(QString, name);
        PaySheetData pay{QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 4, 2), {}, {}};
        // Characters such as 马, 长, 风, 门 and 见 also exist as separate radical code points with the
        // same look. If the text layer gave back a radical, the word would look right but fail the
        // comparison below.
        const QStringList names{name, QStringLiteral("小马"), QStringLiteral("长风"),
                                QStringLiteral("门卫见工")};
        for (const QString& n : names)
            pay.rows.push_back({n, QStringLiteral("车工"), cell(QStringLiteral("1")),
                                cell(QStringLiteral("2")), cell(QString()), cell(QString()),
                                cell(QStringLiteral("2"))});
        pay.totals = sumTotals(pay.rows);
        DetailSheetData detail{name, QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 4, 2), {}};
        detail.rows.push_back({QStringLiteral("2024-03-02"), QStringLiteral("计件"), 12.5, 35, QString()});
        const Document sheets[] = {buildPaySheet(pay), buildDetailSheet(detail)};
        QStringList texts[2];
        for (int k = 0; k < 2; ++k) {
            const QString path = dir_.filePath(QStringLiteral("text%1.pdf").arg(k));
            QCOMPARE(writePdf(sheets[k], path), QString());
            const Run r =
                run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
            QCOMPARE(r.exitCode, 0);
            // Splitting on white space gives a list of words, and looking one up in that list
            // needs an exact match, not a part of a longer word.
            texts[k] = r.out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        }
        for (const QString& n : names)
            for (const QString& word : n.split(QLatin1Char(' ')))
                QVERIFY2(texts[0].contains(word),
                         qPrintable(word + QStringLiteral(" in ") + texts[0].join(' ')));
        for (const QString& word :
             {QStringLiteral("2024.3.1——2024.3.31工资发放表"), QStringLiteral("工种"),
              QStringLiteral("实发工资"), QStringLiteral("车工"), QStringLiteral("第1页")})
            QVERIFY2(texts[0].contains(word), qPrintable(word + QStringLiteral(" in ") + texts[0].join(' ')));
        // The words are joined without spaces so that a title broken over lines can still be
        // found. The expected title loses its spaces for the same reason.
        const QString detailText = texts[1].join(QString());
        QVERIFY2(
            detailText.contains(detailSheetTitle(detail.first, detail.last, name).remove(QLatin1Char(' '))),
            qPrintable(detailText));
        QVERIFY2(detailText.contains(QStringLiteral("工作量")), qPrintable(detailText));
    }

    // A name pasted with control characters in it: every file gets the name without them.
    void controlCharacters() {
        // QStringLiteral takes its length from the literal, so the embedded null character does
        // not end the string. The sample mixes codes below 0x20, the delete character 0x7F and
        // codes from 0x80 to 0x9F.
        const QString dirty = QStringLiteral("王\u0000五\u0001\u001b[31m\u007f\u0085\u009b六");
        // Just the control characters go. The "[31m" after the escape character is ordinary
        // printable text and stays.
        const QString clean = QStringLiteral("王五[31m六");
        PaySheetData pay{QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 4, 2), {}, {}};
        pay.rows.push_back({dirty, QStringLiteral("车\u0007工"), cell(QStringLiteral("1")),
                            cell(QStringLiteral("2")), cell(QString()), cell(QString()),
                            cell(QStringLiteral("2"))});
        pay.totals = sumTotals(pay.rows);
        DetailSheetData detail{dirty, QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 4, 2), {}};
        detail.rows.push_back({QStringLiteral("2024-03-02"), QStringLiteral("奖励"), std::nullopt, 5,
                               QStringLiteral("第一行\n第二行\u0000\u001b")});
        // Both documents use the same three file names, so the second round overwrites the files
        // of the first after they have been checked.
        for (const Document& doc : {buildPaySheet(pay), buildDetailSheet(detail)}) {
            const QString html = dir_.filePath(QStringLiteral("controls.html"));
            const QString xlsx = dir_.filePath(QStringLiteral("controls.xlsx"));
            const QString pdf = dir_.filePath(QStringLiteral("controls.pdf"));
            QCOMPARE(writeHtml(doc, html), QString());
            QCOMPARE(writeXlsx(doc, xlsx), QString());
            QCOMPARE(writePdf(doc, pdf), QString());
            QFile f(html);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString page = QString::fromUtf8(f.readAll());
            QVERIFY(page.contains(clean));
            // A newline is the one control character allowed in the page. A tab or carriage return
            // would fail, as would 0x85, which lies in the barred range 0x7F to 0x9F.
            for (QChar ch : page)
                QVERIFY2(ch.unicode() >= 0x20 ? ch.unicode() < 0x7F || ch.unicode() > 0x9F
                                              : ch == QLatin1Char('\n'),
                         qPrintable(QString::number(ch.unicode(), 16)));
            const Run r = run(python_, {QStringLiteral("-"), xlsx}, R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps([c.value for row in ws.iter_rows() for c in row if isinstance(c.value, str)]))
)");
            // XML 1.0 does not allow most control characters, so had one been written, loading the
            // workbook would raise an error and Python would exit with a nonzero code.
            QCOMPARE(r.exitCode, 0);
            const QJsonArray cells = QJsonDocument::fromJson(r.out.toUtf8()).array();
            // The pay sheet has the name in a cell of its own, while the detail sheet carries it
            // inside the title. One of the two forms must be present, whichever document this
            // round handles.
            QVERIFY2(
                cells.contains(clean) || cells.contains(detailSheetTitle(detail.first, detail.last, clean)),
                qPrintable(r.out));
            // Tab and newline are left out of the barred set, because a cell may hold several
            // lines, as the note with two lines does.
            for (const QJsonValue& v : cells)
                QVERIFY2(!v.toString().contains(
                             QRegularExpression(QStringLiteral("[\\x00-\\x08\\x0b-\\x1f\\x7f-\\x9f]"))),
                         qPrintable(v.toString()));
            const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out;
            QVERIFY2(text.contains(clean), qPrintable(text));
        }
    }

    void xlsx() {
        const QString& python = python_;
        const QString path = dir_.filePath(QStringLiteral("sheet.xlsx"));
        QCOMPARE(writeXlsx(doc_, path), QString());
        const QByteArray script = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
cells = []
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            cells.append([c.row, c.column, c.value, c.data_type, c.number_format,
                          c.fill.fgColor.rgb if c.fill.fill_type == 'solid' else ''])
print(json.dumps({'title': ws.title, 'paper': ws.page_setup.paperSize, 'left': ws.page_margins.left,
                  'breaks': [b.id for b in ws.row_breaks.brk], 'widths': [ws.column_dimensions[k].width for k in 'ABCDEFGHI'],
                  'cells': cells}))
)";
        const Run r = run(python, {QStringLiteral("-"), path}, script);
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o[QStringLiteral("title")].toString(), QStringLiteral("工资发放表"));
        QCOMPARE(o[QStringLiteral("paper")].toInt(), 9);
        // Spreadsheet margins are stored in inches, so 15 mm must read back as 15 / 25.4, about
        // 0.591.
        QVERIFY(qAbs(o[QStringLiteral("left")].toDouble() - 15 / 25.4) < 0.001);
        // Breaks stand between pages, so three pages need two.
        QCOMPARE(o[QStringLiteral("breaks")].toArray().size(), 2);
        QHash<QString, QJsonArray> byText;  // each cell by its value
        QHash<int, QJsonArray> amountsByRow;
        int numbers = 0, formulas = 0, headers = 0, footers = 0;
        for (const QJsonValue& v : o[QStringLiteral("cells")].toArray()) {
            // The script's order for each cell is row, column, value, data type, number format and
            // fill colour, which the indexes below follow. The types are "s" for text, "n" for a
            // number and "f" for a formula.
            const QJsonArray c = v.toArray();
            if (c[3].toString() == QLatin1String("f")) ++formulas;
            if (c[3].toString() == QLatin1String("n") && c[4].toString() == QLatin1String("#,##0.00"))
                ++numbers;
            if (c[2].toString() == QStringLiteral("序号")) {
                ++headers;
                // The colour comes with its alpha value in front, so the last six digits are
                // compared.
                QCOMPARE(c[5].toString().right(6), QStringLiteral("FFD326"));
            }
            if (c[2].toString().startsWith(QStringLiteral("第"))) ++footers;
            // A later cell with the same value replaces the earlier one. That does no harm to the
            // lookups below, since the repeated amounts have the same type and format in each row.
            byText.insert(c[2].toVariant().toString(), c);
        }
        QCOMPARE(formulas, 0);
        // That makes 276. The workload is a number too but is not among the four, so giving it the
        // amount format would raise the count.
        QCOMPARE(numbers, 69 * 4);  // four amounts in every row but the empty one
        QCOMPARE(headers, 3);       // the header row on every page
        QCOMPARE(footers, 3);
        QCOMPARE(byText.value(kFormulaName)[3].toString(), QStringLiteral("s"));
        QCOMPARE(byText.value(QStringLiteral("@SUM(A1)"))[3].toString(), QStringLiteral("s"));
        QCOMPARE(byText.value(kHostile)[3].toString(), QStringLiteral("s"));
        QVERIFY(byText.contains(QStringLiteral("12.5")));  // the workload as a number
        QCOMPARE(byText.value(QStringLiteral("12.5"))[3].toString(), QStringLiteral("n"));
        QCOMPARE(byText.value(QStringLiteral("-30"))[4].toString(), QStringLiteral("#,##0.00"));
        // The totals share one cell with four lines. Over 69 filled rows they are 69 x 12.5 =
        // 862.50, 69 x 1234.5 = 85180.50, 69 x (100 - 30) = 4830.00 and 69 x 1304.5 = 90010.50.
        QVERIFY(byText.contains(
            QStringLiteral("工量合计：862.50\n基本合计：85180.50\n奖扣合计：4830.00\n实发合计：90010.50")));
        // Column widths from the template: 52.91 units is about 7 characters of the default font.
        const QJsonArray widths = o[QStringLiteral("widths")].toArray();
        QVERIFY(widths[0].toDouble() > 6.5 && widths[0].toDouble() < 7.5);
        QVERIFY(widths[2].toDouble() > widths[1].toDouble());
    }

    // A failed write is reported and leaves nothing under the chosen name, nor a temporary file beside it.
    void xlsxFailure() {
        const QString missing = dir_.filePath(QStringLiteral("no/such/folder/sheet.xlsx"));
        QVERIFY(!writeXlsx(doc_, missing).isEmpty());
        QVERIFY(!QFile::exists(missing));
        QTemporaryDir target;
        // A folder already has the chosen name, so the writer gets as far as an existing parent
        // folder but can't put its file in place. The folder itself must survive.
        const QString folder = target.filePath(QStringLiteral("taken.xlsx"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!writeXlsx(doc_, folder).isEmpty());
        QVERIFY(QFileInfo(folder).isDir());
        // Hidden files are listed too, since a temporary file may have a hidden name. The blocking
        // folder is not a file and so does not appear.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // Replacing a file leaves the new one and nothing else.
        const QString path = target.filePath(QStringLiteral("sheet.xlsx"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QCOMPARE(writeXlsx(doc_, path), QString());
        // The old content was three bytes, so a size above 1000 shows that the workbook took its
        // place.
        QVERIFY(QFileInfo(path).size() > 1000);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("sheet.xlsx")}));
    }

    void html() {
        const QString& python = python_;
        const QString path = dir_.filePath(QStringLiteral("sheet.html"));
        QCOMPARE(writeHtml(doc_, path), QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString raw = QString::fromUtf8(f.readAll());
        QVERIFY(raw.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        // The worker named with a script tag makes this a real check: the writer must escape the
        // angle bracket for the raw page to pass.
        QVERIFY(!raw.contains(QStringLiteral("<script")));
        QVERIFY(!raw.contains(QStringLiteral("print(")));
        QVERIFY(!raw.contains(QStringLiteral("margin:0 auto")) && !raw.contains(QStringLiteral("<center")));
        // Parsed, the tags balance, there is one table per page, and the name comes back as it was typed.
        const QByteArray script = R"(
import json, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.errors, self.tables, self.tags, self.cells, self.text = [], [], 0, set(), [], None
    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        if tag in ('meta', 'col', 'br'): return
        if tag == 'table': self.tables += 1
        if tag == 'td': self.text = ''
        self.stack.append(tag)
    def handle_endtag(self, tag):
        if not self.stack or self.stack.pop() != tag: self.errors.append(tag)
        if tag == 'td': self.cells.append(self.text); self.text = None
    def handle_data(self, data):
        if self.text is not None: self.text += data
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
print(json.dumps({'errors': p.errors, 'open': p.stack, 'tables': p.tables, 'tags': sorted(p.tags), 'cells': p.cells}))
)";
        const Run r = run(python, {QStringLiteral("-"), path}, script);
        QCOMPARE(r.exitCode, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        // The parser keeps a stack of open tags. An end tag that does not match the top is an
        // error, and whatever is left on the stack was never closed. Tags without an end tag, such
        // as "br", are not put on it.
        QCOMPARE(o[QStringLiteral("errors")].toArray().size(), 0);
        QCOMPARE(o[QStringLiteral("open")].toArray().size(), 0);
        QCOMPARE(o[QStringLiteral("tables")].toInt(), 3);
        QVERIFY(!o[QStringLiteral("tags")].toArray().contains(QStringLiteral("script")));
        const QJsonArray cells = o[QStringLiteral("cells")].toArray();
        // The parser turns character references back into characters, so the escaped name must
        // equal the original exactly, with its brackets, ampersand and quotes.
        QVERIFY(cells.contains(kHostile));
        QVERIFY(cells.contains(QStringLiteral("1,234.50")));
        QVERIFY(cells.contains(QStringLiteral("第3页")));
    }

    void jpeg() {
        const QString path = dir_.filePath(QStringLiteral("sheet.jpg"));
        QStringList written;
        QCOMPARE(writeJpeg(doc_, path, &written), QString());
        // One image is written per page, with the page number placed before the extension of the
        // chosen name. The list reports the real names in page order.
        QCOMPARE(written, QStringList({dir_.filePath(QStringLiteral("sheet_1.jpg")),
                                       dir_.filePath(QStringLiteral("sheet_2.jpg")),
                                       dir_.filePath(QStringLiteral("sheet_3.jpg"))}));
        for (const QString& file : written) {
            const QImage image(file);
            // 210 mm / 25.4 x 150 is 1240.2 pixels, and 297 mm / 25.4 x 150 is 1753.9, both
            // rounded.
            QCOMPARE(image.size(), QSize(1240, 1754));  // A4, whole, at 150 dpi
            // The image stores dots per metre as a whole number; times 0.0254 that gives dots per
            // inch, hence the small tolerance.
            QVERIFY(qAbs(image.dotsPerMeterX() * 0.0254 - 150) < 1);
            // A point near each of two opposite corners must be almost white, which shows that the
            // background is painted and the margins are part of the picture. The limit leaves room
            // for JPEG's small colour errors.
            QVERIFY(qGray(image.pixel(3, 3)) > 250);
            QVERIFY(qGray(image.pixel(1236, 1750)) > 250);
        }
        // The orange header row is where the template puts it (page 2: 15 mm + 41.57 units down).
        const QImage second(written[1]);
        // Sheet units are 1/96 inch, so 15 mm is 56.69 units and a unit is 150 / 96 pixels. The
        // sample lies 300 units into the row and 3 below its top edge, which comes to pixel (557,
        // 158).
        const QColor header =
            second.pixelColor(qRound((56.69 + 300) * 150 / 96), qRound((56.69 + 41.57 + 3) * 150 / 96));
        // The header colour FFD326 is red 255, green 211 and blue 38. JPEG is lossy, so each
        // channel gets some leeway.
        QVERIFY2(header.red() > 240 && qAbs(header.green() - 211) < 8 && header.blue() < 60,
                 qPrintable(header.name()));
    }

    // The detail sheet goes through the same writers: its amounts stay numbers in the spreadsheet.
    void detailSheetExports() {
        DetailSheetData d{
            QStringLiteral("张三"), QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 4, 2), {}};
        // Sixty equal rows push the sheet past one page and give the script a known number of
        // cells to count.
        for (int i = 0; i < 60; ++i)
            d.rows.push_back({QStringLiteral("2024-03-02"), QStringLiteral("计件"), 12.5, 35, QString()});
        // This row has no workload, a negative amount and a remark that begins like a formula,
        // which must stay text.
        d.rows.push_back({QStringLiteral("2024-03-05"), QStringLiteral("扣罚"), std::nullopt, -20,
                          QStringLiteral("=A1 [Date]")});
        const Document doc = buildDetailSheet(d);
        QVERIFY(doc.pages.size() >= 2);
        const QString pdf = dir_.filePath(QStringLiteral("detail.pdf"));
        QCOMPARE(writePdf(doc, pdf), QString());
        QCOMPARE(writeHtml(doc, dir_.filePath(QStringLiteral("detail.html"))), QString());
        const QString xlsx = dir_.filePath(QStringLiteral("detail.xlsx"));
        QCOMPARE(writeXlsx(doc, xlsx), QString());
        QVERIFY(
            run(QStringLiteral("pdfinfo"), {pdf})
                .out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(doc.pages.size()))));
        const QString& python = python_;
        const Run r = run(python, {QStringLiteral("-"), xlsx}, R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
vals = [(c.value, c.data_type) for row in ws.iter_rows() for c in row if c.value is not None]
print(sum(1 for v, t in vals if v == 35 and t == 'n'), sum(1 for v, t in vals if v == '=A1 [Date]' and t == 's'),
      sum(1 for v, t in vals if t == 'f'))
)");
        // The three counts are the cells holding the number 35, the remark stored as text, and
        // formulas.
        QCOMPARE(r.out.trimmed(), QStringLiteral("60 1 0"));
    }

private:
    // Shared by the tests, which therefore use different file names. The folder and its files are
    // removed when the test object is destroyed.
    QTemporaryDir dir_;
    // Built once and only read afterwards, so no test depends on what another did to it.
    Document doc_;
    QString python_;
};

// The class with Q_OBJECT is defined in a source file, so the generated moc file has to be
// included after it. Without that the meta-object code would be missing at link time.
QTEST_MAIN(TestReportFiles)
#include "test_report_files.moc"

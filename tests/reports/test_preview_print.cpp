// Printing from the preview, through the print dialog's seam onto a PDF-file printer, read back with
// poppler's pdfinfo and pdftotext.
#include <QtTest>

#include <QPageRanges>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "reports/preview.h"
#include "reports/print_document.h"
#include "support/test_support.h"
#include "test_preview_fixture.h"
#include "ui/prompts.h"

using namespace report;

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfPageSize(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+(.*)\\n"))
                                          .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.captured(1).trimmed();
}

// The "PAGE-n" markers in the order the printed sheets carry them.
QStringList markers(const QString& pdf) {
    QStringList found;
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("PAGE-\\d+")).globalMatch(text))
        found << m.captured(0);
    return found;
}

// Where the first page's marker was printed, in points from the paper's top left corner.
QPointF markerAt(const QString& pdf) {
    const QString boxes = run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                               QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>PAGE-")).match(boxes);
    return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
}

// Answers the print dialog by sending the output to a PDF file with the given range, or cancels it.
struct PrintAnswer {
    QString pdf;
    QPrinter::PrintRange range = QPrinter::AllPages;
    QString pages;  // e.g. "2-3" or "1,3"
    bool accept = true;
    // What the dialog found when it came up.
    int offered = -1;
    int copies = -1;
    QPrinter::PrintRange rangeBefore = QPrinter::Selection;
    bool fullPage = false;
    QPageSize::PageSizeId paper = QPageSize::Custom;
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    QString printerName = QStringLiteral("<unset>");

    void install() {
        PreviewDialog::hooks().printDialog = [this](QPrinter& printer, int pageCount, QWidget*) {
            offered = pageCount;
            copies = printer.copyCount();
            rangeBefore = printer.printRange();
            fullPage = printer.fullPage();
            paper = printer.pageLayout().pageSize().id();
            orientation = printer.pageLayout().orientation();
            printerName = printer.printerName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setCopyCount(2);  // the next print must start from one copy again
            printer.setPrintRange(range);
            if (range == QPrinter::PageRange) printer.setPageRanges(QPageRanges::fromString(pages));
            return accept;
        };
    }
};

}  // namespace

class TestPreviewPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        setupTestApplication();
        // ./test installs poppler-utils: without its readers nothing printed could be checked.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(), "pdfinfo is missing");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext is missing");
    }
    void cleanup() { PreviewDialog::hooks() = {}; }

    // A queue whose default paper is not A4 must not turn the A4 sheet into a job on that paper; a paper
    // the user picks in the dialog is kept.
    void keepsTheSheetsPaper_data() {
        QTest::addColumn<int>("queueDefault");
        QTest::addColumn<int>("afterDialog");  // what the dialog left in the printer
        QTest::addColumn<QString>("printed");
        QTest::newRow("Letter queue, nothing picked")
            << int(QPageSize::Letter) << int(QPageSize::Letter) << "(A4)";
        QTest::newRow("Letter queue, A3 picked") << int(QPageSize::Letter) << int(QPageSize::A3) << "(A3)";
        QTest::newRow("A4 queue, Letter picked")
            << int(QPageSize::A4) << int(QPageSize::Letter) << "(letter)";
        QTest::newRow("Letter queue, A4 kept") << int(QPageSize::Letter) << int(QPageSize::A4) << "(A4)";
    }
    void keepsTheSheetsPaper() {
        QFETCH(int, queueDefault);
        QFETCH(int, afterDialog);
        QFETCH(QString, printed);
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        PrintAnswer answer;
        answer.pdf = dir.filePath(QStringLiteral("printed.pdf"));
        answer.install();
        auto dialog = PreviewDialog::hooks().printDialog;
        PreviewDialog::hooks().printDialog = [&](QPrinter& printer, int pages, QWidget* parent) {
            const bool go = dialog(printer, pages, parent);
            printer.setPageSize(QPageSize(QPageSize::PageSizeId(afterDialog)));
            return go;
        };
        PreviewDialog::hooks().queuePaper = [&](const QPrinter&) {
            return QPageSize(QPageSize::PageSizeId(queueDefault));
        };
        PreviewDialog preview(makeDocument(1), {});
        preview.print();
        QCOMPARE(answer.paper, QPageSize::A4);
        QVERIFY2(pdfPageSize(answer.pdf).contains(printed), qPrintable(pdfPageSize(answer.pdf)));
    }

    void printsTheChosenPages_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<int>("onScreen");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("all") << int(QPrinter::AllPages) << QString() << 0
                             << QStringList{"PAGE-1", "PAGE-2", "PAGE-3"};
        QTest::newRow("from 2 to 3") << int(QPrinter::PageRange) << "2-3" << 0
                                     << QStringList{"PAGE-2", "PAGE-3"};
        QTest::newRow("1 and 3") << int(QPrinter::PageRange) << "1,3" << 0 << QStringList{"PAGE-1", "PAGE-3"};
        QTest::newRow("past the end") << int(QPrinter::PageRange) << "3-7" << 0 << QStringList{"PAGE-3"};
        QTest::newRow("page on screen")
            << int(QPrinter::CurrentPage) << QString() << 1 << QStringList{"PAGE-2"};
    }
    void printsTheChosenPages() {
        QFETCH(int, range);
        QFETCH(QString, pages);
        QFETCH(int, onScreen);
        QFETCH(QStringList, printed);
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        PrintAnswer answer;
        answer.pdf = dir.filePath(QStringLiteral("printed.pdf"));
        answer.range = QPrinter::PrintRange(range);
        answer.pages = pages;
        answer.install();

        PreviewDialog preview(makeDocument(3), {});
        preview.goToPage(onScreen);
        preview.print();

        // The dialog came up on one copy of everything, on the default printer, A4, drawing on the whole
        // sheet.
        QCOMPARE(answer.offered, 3);
        QCOMPARE(answer.copies, 1);
        QCOMPARE(answer.rangeBefore, QPrinter::AllPages);
        QVERIFY(answer.fullPage);
        QCOMPARE(answer.paper, QPageSize::A4);
        QCOMPARE(answer.orientation, QPageLayout::Portrait);
        QCOMPARE(answer.printerName, QPrinterInfo::defaultPrinterName());

        QCOMPARE(pdfPages(answer.pdf), printed.size());
        QCOMPARE(markers(answer.pdf), printed);
        QVERIFY2(pdfPageSize(answer.pdf).contains(QStringLiteral("(A4)")),
                 qPrintable(pdfPageSize(answer.pdf)));
        // The sheet lands where the page puts it: 96 units from the paper's edge are 72 points.
        const QPointF at = markerAt(answer.pdf);
        QVERIFY2(std::abs(at.x() - kMarkerLeft * 0.75) < 2.5, qPrintable(QString::number(at.x())));
        QVERIFY2(at.y() > kMarkerTop * 0.75 && at.y() < (kMarkerTop + 20) * 0.75,
                 qPrintable(QString::number(at.y())));

        // A second print starts again from everything and one copy.
        answer.pdf = dir.filePath(QStringLiteral("again.pdf"));
        answer.range = QPrinter::AllPages;
        preview.print();
        QCOMPARE(answer.copies, 1);
        QCOMPARE(answer.rangeBefore, QPrinter::AllPages);
        QCOMPARE(pdfPages(answer.pdf), 3);
    }

    void cancelledOrEmptyPrintsNothing() {
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        PrintAnswer answer;
        answer.pdf = dir.filePath(QStringLiteral("none.pdf"));
        answer.accept = false;
        answer.install();
        PreviewDialog preview(makeDocument(3), {});
        preview.print();
        QVERIFY(!QFile::exists(answer.pdf));
        QVERIFY(Prompts::shown().isEmpty());

        // A range wholly past the end is refused in words, not printed as a blank job.
        answer.accept = true;
        answer.range = QPrinter::PageRange;
        answer.pages = QStringLiteral("5-9");
        Prompts::queue(QMessageBox::Ok);
        preview.print();
        QVERIFY(!QFile::exists(answer.pdf));
        QCOMPARE(Prompts::shown().size(), 1);
        QVERIFY(Prompts::shown().first().contains(QStringLiteral("所选范围内没有可打印的页")));
    }

    // Paper chosen in page setup is what the printer gets; the A4 sheet is shrunk onto it and centred.
    void pageSetupChangesThePaper() {
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        bool asked = false;
        PreviewDialog::hooks().pageSetupDialog = [&](QPrinter& printer, QWidget*) {
            asked = true;
            printer.setPageSize(QPageSize(QPageSize::Letter));
            printer.setPageOrientation(QPageLayout::Landscape);
            return true;
        };
        PrintAnswer answer;
        answer.pdf = dir.filePath(QStringLiteral("letter.pdf"));
        answer.install();
        PreviewDialog preview(makeDocument(2), {});
        preview.pageSetup();
        QVERIFY(asked);
        preview.print();
        QCOMPARE(answer.paper, QPageSize::Letter);
        QCOMPARE(answer.orientation, QPageLayout::Landscape);
        QVERIFY(answer.fullPage);
        QCOMPARE(pdfPages(answer.pdf), 2);
        QVERIFY2(pdfPageSize(answer.pdf).startsWith(QStringLiteral("792 x 612")),
                 qPrintable(pdfPageSize(answer.pdf)));
        // Letter landscape is 1056 x 816 units; A4 (793.7 x 1122.5) fits its height at 0.727 and is centred.
        const double fit = 816.0 / mm(297);
        const double left = (1056.0 - mm(210) * fit) / 2 + kMarkerLeft * fit;
        const QPointF at = markerAt(answer.pdf);
        QVERIFY2(std::abs(at.x() - left * 0.75) < 2.5,
                 qPrintable(QStringLiteral("%1 vs %2").arg(at.x()).arg(left * 0.75)));
    }
};

QTEST_MAIN(TestPreviewPrint)
#include "test_preview_print.moc"

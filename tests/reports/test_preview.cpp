// The preview window driven through its buttons: paging, zoom, find, the thumbnails, exports.
#include <QtTest>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

#include "reports/preview.h"
#include "reports/preview_find.h"
#include "reports/preview_outline.h"
#include "reports/preview_page_view.h"
#include "support/test_support.h"
#include "test_preview_fixture.h"
#include "ui/prompts.h"

using namespace report;

namespace {

// What a fake writer was asked to do, and what it answers.
struct WriterLog {
    // One entry per writer call, added before anything can fail, so its size also counts the calls
    // that end in an error.
    QStringList paths;
    // Stays at -1 until a writer runs, so a test can tell "never asked" from a document without
    // pages.
    int pages = -1;
    QString answer;  // returned to the preview: empty is success
    // Wins over answer: the writer throws before it gets to its return.
    bool throws = false;
    int progressMaximum = -1;  // of the progress window, as the writer saw it after reporting
};

// The writer keeps a reference to log, so log must outlive the formats and the dialog that holds
// them. The formats share one writer, and only the suffix in the logged path tells which of them
// ran. Tests pick a format by its index in this list: 0 xlsx, 1 html, 2 jpg, 3 pdf.
std::vector<ExportFormat> fakeFormats(WriterLog& log, bool withPdf = true) {
    auto writer = [&log](const Document& doc, const QString& path, const ExportFormat::Progress& progress) {
        log.paths << path;
        log.pages = static_cast<int>(doc.pages.size());
        // Three steps whatever the page count; the export test expects this 3 as the progress
        // window's maximum.
        for (int i = 1; i <= 3; ++i) progress(i, 3);
        // findChild searches below the active window only. With no active window, or no
        // dlgProgress under it, progressMaximum keeps its value and the comparison in
        // exportsToTheChosenName fails.
        if (auto* dialog =
                QApplication::activeWindow()
                    ? QApplication::activeWindow()->findChild<QProgressDialog*>(QStringLiteral("dlgProgress"))
                    : nullptr)
            log.progressMaximum = dialog->maximum();
        // Comes after the path was logged and the progress reported, as with a disk that fills up
        // halfway.
        if (log.throws) throw std::runtime_error("disk full");
        return log.answer;
    };
    std::vector<ExportFormat> formats{
        {QStringLiteral("电子表格"),
         QStringLiteral("Excel 工作簿 (*.xlsx)"),
         QStringLiteral("xlsx"),
         writer,
         {}},
        {QStringLiteral("HTML"), QStringLiteral("网页 (*.html *.htm)"), QStringLiteral("html"), writer, {}},
        {QStringLiteral("JPEG"),
         QStringLiteral("JPEG 图片 (*.jpg *.jpeg)"),
         QStringLiteral("jpg"),
         writer,
         {}},
    };
    // Added last, so leaving PDF out does not move the indexes of the other formats.
    if (withPdf)
        formats.push_back(
            {QStringLiteral("PDF"), QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"), writer, {}});
    return formats;
}

QToolButton* button(const PreviewDialog& d, const char* name) {
    return child<QToolButton>(&d, name);
}

QString pageText(const PreviewDialog& d) {
    return child<QLabel>(&d, "lblPage")->text();
}
QString findCount(const PreviewDialog& d) {
    return child<QLabel>(&d, "lblFindCount")->text();
}
QComboBox* zoomBox(const PreviewDialog& d) {
    return child<QComboBox>(&d, "cbbZoom");
}
// Found by type, not by name; null if the dialog has none, and the callers use the result
// unchecked.
PageView* pageView(const PreviewDialog& d) {
    return d.findChild<PageView*>();
}
OutlinePanel* outline(const PreviewDialog& d) {
    return d.findChild<OutlinePanel*>();
}
QStatusBar* statusBar(const PreviewDialog& d) {
    return child<QStatusBar>(&d, "sbPreview");
}

// Replaces the whole text at once and then presses Return in the box. A test whose first step
// should be a button sets the text itself instead of calling this.
void typeFind(PreviewDialog& d, const QString& text) {
    auto* box = child<QLineEdit>(&d, "edtFind");
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

// A visible part of the page in view: the viewport rectangle in content pixels.
QRect seen(const PageView& v) {
    // The scroll values are the content position of the viewport's top left corner. This puts the
    // rectangle in the same coordinates as pageRect(), so the two can be compared, and subtracting
    // its topLeft() turns a content point into a viewport point.
    return {v.horizontalScrollBar()->value(), v.verticalScrollBar()->value(), v.viewport()->width(),
            v.viewport()->height()};
}

// The dialog shown normally at a fixed size: the offscreen screen is smaller than a real one.
struct Shown {
    // The order of these members matters: the dialog is built from doc and from writers that refer
    // to log. Members are built in the order declared and destroyed in reverse, so log is there
    // for as long as the dialog is.
    Document doc;
    WriterLog log;
    PreviewDialog dialog;
    // rare lists page indexes from 0, each entry putting one findable 稀有Rare on that page; an
    // index given twice gives that page two hits.
    Shown(int pages, const std::vector<int>& rare = {}, bool withPdf = true)
        : doc(makeDocument(pages, rare)), dialog(doc, fakeFormats(log, withPdf)) {
        // Cleared before the resize, as a maximized window would not keep the 1280 by 800 that the
        // scroll, fit and render checks work with.
        dialog.setWindowState(Qt::WindowNoState);
        dialog.resize(1280, 800);
        dialog.show();
        // qFatal ends the whole program. A QVERIFY here would only leave the constructor, and the
        // test would go on with a window that is not on screen.
        if (!QTest::qWaitForWindowExposed(&dialog)) qFatal("preview not shown");
    }
};

}  // namespace

// QtTest runs each private slot as a test, and one with a _data partner once per row. Tests that
// need a window build their own, so they do not depend on each other's paging or zoom. What they
// do share is static: the hook in PreviewDialog and the queue and record in Prompts.
class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupTestApplication(); }

    void opensModalMaximizedAtFullSize() {
        Document doc = makeDocument(3);
        bool seenIt = false;
        // run() is given the checks through this hook, as the test has no dialog of its own to
        // look at. A QVERIFY that fails in the lambda leaves only the lambda, so seenIt is set
        // first and tells afterwards whether the hook was called at all.
        PreviewDialog::hooks().shown = [&](PreviewDialog& d) {
            seenIt = true;
            QVERIFY(d.isModal());
            QVERIFY(d.windowState() & Qt::WindowMaximized);
            QCOMPARE(d.zoom(), 1.0);
            QCOMPARE(zoomBox(d)->currentText(), QStringLiteral("100%"));
            QCOMPARE(d.windowTitle(), doc.title);
            QCOMPARE(pageText(d), QStringLiteral("第 1 页，共 3 页"));
            // 100 % is the true size: a report unit is a pixel at 96 dpi.
            const QRect page = pageView(d)->pageRect(0);
            // At 120 dpi, for example, a page 800 units wide must be 1000 pixels wide.
            QCOMPARE(page.width(), qRound(doc.paperSize.width() * d.logicalDpiX() / 96.0));
        };
        PreviewDialog::run(nullptr, doc, {});
        // The lambda refers to this test's locals, so leaving it set would let a later dialog call
        // into variables that are gone.
        PreviewDialog::hooks().shown = nullptr;
        QVERIFY(seenIt);
    }

    void everyControlIsNamedAndExplained_data() {
        QTest::addColumn<QString>("name");
        for (const char* n :
             {"btnPrint",    "btnQuickPdf", "btnExport",    "btnFirst",    "btnPrev",    "btnNext",
              "btnLast",     "btnZoomOut",  "btnZoomIn",    "btnFitWidth", "btnFitPage", "btnFindPrev",
              "btnFindNext", "btnOutline",  "btnPageSetup", "btnTools",    "btnClose",   "cbbZoom",
              "edtFind",     "lblPage",     "lvOutline"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void everyControlIsNamedAndExplained() {
        QFETCH(QString, name);
        Shown s(3);
        auto* w = s.dialog.findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        // One Chinese character is enough to pass; an empty text or one left in English fails.
        // Static, so the pattern is built once and not for every row.
        static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
        QVERIFY2(han.match(w->toolTip()).hasMatch(), qPrintable(name + QStringLiteral(": ") + w->toolTip()));
        QVERIFY2(han.match(w->accessibleName()).hasMatch(),
                 qPrintable(name + QStringLiteral(": ") + w->accessibleName()));
        // No button is left without its picture, and none shows a caption instead.
        if (auto* b = qobject_cast<QToolButton*>(w)) {
            // Reached for the tool buttons only: the cast gives null for the zoom box, the find
            // box, the page label and the thumbnail list.
            QVERIFY(!b->icon().isNull());
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
    }

    void noToolButtonIsForgotten() {
        Shown s(3);
        // Direct children only, so tool buttons nested inside other widgets of the bar are not
        // counted.
        const auto buttons = child<QToolBar>(&s.dialog, "tbPreview")
                                 ->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        int checked = 0;
        for (QToolButton* b : buttons) {
            if (!b->isVisible()) continue;  // the toolbar's own extension button
            QVERIFY2(!b->objectName().isEmpty() && !b->toolTip().isEmpty() && !b->accessibleName().isEmpty(),
                     qPrintable(b->objectName() + b->toolTip()));
            ++checked;
        }
        // The seventeen btn names in everyControlIsNamedAndExplained_data. A button added to the
        // bar has to be added to that list and counted here.
        QCOMPARE(checked, 17);
    }

    void pagesThroughTheNavigator() {
        Shown s(3);
        PreviewDialog& d = s.dialog;
        QVERIFY(!button(d, "btnFirst")->isEnabled());
        QVERIFY(!button(d, "btnPrev")->isEnabled());
        QTest::mouseClick(button(d, "btnNext"), Qt::LeftButton);
        QCOMPARE(pageText(d), QStringLiteral("第 2 页，共 3 页"));
        QVERIFY(button(d, "btnPrev")->isEnabled());
        QTest::mouseClick(button(d, "btnLast"), Qt::LeftButton);
        // currentPage() counts from 0 while the label counts from 1, so index 2 is shown as 第 3 页.
        QCOMPARE(d.currentPage(), 2);
        QCOMPARE(pageText(d), QStringLiteral("第 3 页，共 3 页"));
        QVERIFY(!button(d, "btnNext")->isEnabled());
        QVERIFY(!button(d, "btnLast")->isEnabled());
        // The last page is really on screen: its top at the top of the window.
        QVERIFY(seen(*pageView(d)).contains(pageView(d)->pageRect(2).topLeft()));
        QTest::mouseClick(button(d, "btnPrev"), Qt::LeftButton);
        QCOMPARE(pageText(d), QStringLiteral("第 2 页，共 3 页"));
        QTest::mouseClick(button(d, "btnFirst"), Qt::LeftButton);
        QCOMPARE(pageText(d), QStringLiteral("第 1 页，共 3 页"));
        QCOMPARE(pageView(d)->verticalScrollBar()->value(), 0);
        // Called directly, because a click on a disabled button would not reach it.
        d.previousPage();  // nothing before the first page
        QCOMPARE(d.currentPage(), 0);
    }

    void scrollingAndThumbnailsFollowTheCurrentPage() {
        Shown s(30);
        PageView* v = pageView(s.dialog);
        // Scrolling by hand: the page filling the top of the window counts.
        v->verticalScrollBar()->setValue(v->pageRect(10).top() + 5);
        // The scroll bar stands 5 pixels below the top of page index 10, so that page is the one
        // at the top and the label says 11.
        QCOMPARE(pageText(s.dialog), QStringLiteral("第 11 页，共 30 页"));
        QCOMPARE(outline(s.dialog)->currentIndex().row(), 10);
        // A click on a thumbnail goes to its page.
        OutlinePanel* outline = ::outline(s.dialog);
        const QModelIndex eighth = outline->model()->index(7, 0);
        // The row must be in view before the click: visualRect() of a row scrolled away lies
        // outside the viewport, and the click would miss it.
        outline->scrollTo(eighth);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(eighth).center());
        QCOMPARE(s.dialog.currentPage(), 7);
        // Going to a page leaves 16 pixels above its top edge in view.
        QCOMPARE(v->verticalScrollBar()->value(), v->pageRect(7).top() - 16);
        // Hiding the outline through its button.
        QTest::mouseClick(button(s.dialog, "btnOutline"), Qt::LeftButton);
        // Hidden before the thumbnails are counted, so the count below covers opening, following
        // the scroll and the jump to row 7.
        QVERIFY(!outline->isVisible());
        // Thumbnails are drawn only for rows the list has shown, not for all thirty pages.
        QVERIFY2(outline->thumbnails()->renderedCount() < 30,
                 qPrintable(QString::number(outline->thumbnails()->renderedCount())));
    }

    void zooms() {
        Shown s(30);
        PreviewDialog& d = s.dialog;
        // Away from the first page, so that a zoom that falls back to the top of the document is
        // noticed.
        d.goToPage(4);
        QTest::mouseClick(button(d, "btnZoomIn"), Qt::LeftButton);
        QCOMPARE(d.zoom(), 1.25);
        QCOMPARE(zoomBox(d)->currentText(), QStringLiteral("125%"));
        QCOMPARE(d.currentPage(), 4);  // zooming keeps the page on screen
        QVERIFY(seen(*pageView(d)).intersects(pageView(d)->pageRect(4)));
        QTest::mouseClick(button(d, "btnZoomOut"), Qt::LeftButton);
        QTest::mouseClick(button(d, "btnZoomOut"), Qt::LeftButton);
        // Two steps out from 1.25 pass 1.0 and end at 0.75.
        QCOMPARE(d.zoom(), 0.75);
        QCOMPARE(d.currentPage(), 4);

        // Typed percentages, with or without the sign; out of range is held at the limits.
        QLineEdit* typed = zoomBox(d)->lineEdit();
        // Each entry is the text typed, the zoom expected and the text the box then shows. 5 would
        // be 0.05 and is raised to 0.1; 999 would be 9.99 and is lowered to 8.0. Only the first
        // entry names the tuple type, and the others are converted to it.
        for (const auto& [text, zoom, shown] : {std::tuple{"150", 1.5, "150%"},
                                                {"60 %", 0.6, "60%"},
                                                {"5", 0.1, "10%"},
                                                {"999", 8.0, "800%"}}) {
            // Without this the keys would be added to the percentage already shown instead of
            // replacing it.
            typed->selectAll();
            QTest::keyClicks(typed, QLatin1String(text));
            QTest::keyClick(typed, Qt::Key_Return);
            QCOMPARE(d.zoom(), zoom);
            QCOMPARE(zoomBox(d)->currentText(), QLatin1String(shown));
        }

        // Ctrl and the wheel: one notch is one step.
        d.setZoomPercent(100);
        // Qt counts the wheel's angle in eighths of a degree, and 120 is one notch, here away from
        // the user. The zoom was put back to 100 first because the typed values ended at the upper
        // limit, where a step in would change nothing.
        QWheelEvent wheel(QPointF(100, 100), pageView(d)->viewport()->mapToGlobal(QPoint(100, 100)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the zoom can be checked on the next line, and it leaves
        // the event on the stack to its owner.
        QApplication::sendEvent(pageView(d)->viewport(), &wheel);
        QCOMPARE(d.zoom(), 1.25);

        const QWidget* port = pageView(d)->viewport();
        QTest::mouseClick(button(d, "btnFitWidth"), Qt::LeftButton);
        // The page is 32 pixels narrower than the viewport, which leaves nothing to scroll
        // sideways.
        QCOMPARE(pageView(d)->pageRect(0).width(), port->width() - 32);
        QCOMPARE(pageView(d)->horizontalScrollBar()->maximum(), 0);
        // The fit holds when the window changes size.
        d.resize(1000, 700);
        // The resize takes effect through the event loop, so this tries again until it holds.
        // port->width() is read anew on each try and follows the window's new size.
        QTRY_COMPARE(pageView(d)->pageRect(0).width(), port->width() - 32);

        QTest::mouseClick(button(d, "btnFitPage"), Qt::LeftButton);
        const QRect page = pageView(d)->pageRect(d.currentPage());
        // Two pixels are allowed for rounding: in a viewport 600 high the page must be 566 to 568
        // high.
        QVERIFY(page.height() <= port->height() - 32 && page.height() >= port->height() - 34);
        QVERIFY(seen(*pageView(d)).contains(page));
    }

    void toolsMenuOffersFullScreenAndTheFits() {
        Shown s(3);
        auto* menu = child<QMenu>(&s.dialog, "pmTools");
        QStringList names;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) names << a->objectName();
        // Names and order are both checked, because the steps below pick the actions by position.
        QCOMPARE(names, (QStringList{"actFullScreen", "actFitWidth", "actFitPage", "actOutline"}));
        menu->actions().first()->trigger();
        QTRY_VERIFY(s.dialog.isFullScreen());
        menu->actions().first()->trigger();
        QTRY_VERIFY(!s.dialog.isFullScreen());
        // actions() includes separators, which the list of names above leaves out, so actFitPage
        // is third by name but stands at index 3 here.
        menu->actions().at(3)->trigger();  // fit page, through the menu
        QCOMPARE(pageView(s.dialog)->fit(), PageView::Fit::Page);
    }

    void findText_data() {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("hits");
        QTest::newRow("exact") << QStringLiteral("稀有Rare") << 3;
        QTest::newRow("case ignored") << QStringLiteral("rare") << 3;
        // Blanks around the needle are dropped before the search; kept, they would match nothing.
        QTest::newRow("padding ignored") << QStringLiteral("  稀有 ") << 3;
        QTest::newRow("over a line break") << QStringLiteral("长名字") << 1;
        QTest::newRow("nothing") << QStringLiteral("不存在") << 0;
        // An empty needle must give no hits rather than match at every position.
        QTest::newRow("empty") << QString() << 0;
    }
    void findText() {
        QFETCH(QString, needle);
        QFETCH(int, hits);
        // One rare name on page index 1 and two on index 3 make the three hits. The text added to
        // page index 2 breaks 很长名字 after its second character, so 长名字 is found only if the lines
        // are joined with nothing between them.
        Document doc = makeDocument(4, {1, 3, 3});
        doc.pages[2].texts.push_back(
            textAt(QRectF(0, 0, 10, 10), {QStringLiteral("很长"), QStringLiteral("名字")}));
        // Qualified because inside this class the plain name means the test slot, which hides the
        // free function.
        QCOMPARE(static_cast<int>(report::findText(doc, needle).size()), hits);
    }

    void findsJumpsHighlightsAndGoesRound() {
        // The hits are far apart and none is on the opening page, so every step has to show as a
        // change of page.
        Shown s(30, {4, 16, 28});
        PreviewDialog& d = s.dialog;
        typeFind(d, QStringLiteral("稀有"));
        QCOMPARE(d.currentPage(), 4);
        QCOMPARE(findCount(d), QStringLiteral("第 1 个，共 3 个"));
        QCOMPARE(pageText(d), QStringLiteral("第 5 页，共 30 页"));
        QTest::mouseClick(button(d, "btnFindNext"), Qt::LeftButton);
        QCOMPARE(d.currentPage(), 16);
        QTest::mouseClick(button(d, "btnFindNext"), Qt::LeftButton);
        QCOMPARE(d.currentPage(), 28);
        QCOMPARE(findCount(d), QStringLiteral("第 3 个，共 3 个"));

        // The hit on screen is painted over: the box's corner (blank paper under a centred name) is orange.
        const PageView* v = pageView(d);
        const TextItem& item = s.doc.pages[28].texts[static_cast<size_t>(3)];  // the first row's name
        // Guards the index 3 above: if the fixture put another text there, the test stops here
        // instead of sampling the wrong spot.
        QCOMPARE(item.lines.first(), QStringLiteral("稀有Rare"));
        // Pixels per report unit: 1.0 on a 96 dpi screen at 100 %.
        const double scale = v->logicalDpiX() / 96.0 * v->zoom();
        // From the page's place in the content, to a point 3 units inside the box's corner, then
        // back by the scroll position to a point in the viewport. At scale 1 a box 40 units from
        // the page's left edge is sampled 43 pixels from it.
        const QPoint corner =
            v->pageRect(28).topLeft() +
            QPoint(qRound((item.box.left() + 3) * scale), qRound((item.box.top() + 3) * scale)) -
            seen(*v).topLeft();
        const QColor painted = v->viewport()->grab().toImage().pixelColor(corner);
        // Blank white paper has a blue of 255 and fails the second limit. Limits rather than an
        // exact colour leave room for the highlight being blended with the paper.
        QVERIFY2(painted.red() > 200 && painted.blue() < 170, qPrintable(painted.name()));

        // Past the last hit it goes round to the first, and says so.
        QTest::mouseClick(button(d, "btnFindNext"), Qt::LeftButton);
        // The hits count as a ring: forward from page index 28 comes 4, and back from 4 comes 28.
        QCOMPARE(d.currentPage(), 4);
        QCOMPARE(statusBar(d)->currentMessage(), QStringLiteral("已查到末尾，从头继续查找"));
        QTest::mouseClick(button(d, "btnFindPrev"), Qt::LeftButton);
        QCOMPARE(d.currentPage(), 28);
        QCOMPARE(statusBar(d)->currentMessage(), QStringLiteral("已查到开头，从末尾继续查找"));

        // A new search starts on the page on screen.
        d.goToPage(20);
        // A changed needle starts a new search. From page index 20 the next of 4, 16 and 28 is 28;
        // the old search would have gone on from its own last hit.
        typeFind(d, QStringLiteral("稀有R"));
        QCOMPARE(d.currentPage(), 28);
        d.goToPage(20);
        auto* box = child<QLineEdit>(&d, "edtFind");
        // Set without Return, so the click on the back button is the first step of this search;
        // backwards from 20 that is 16.
        box->setText(QStringLiteral("稀有"));
        QTest::mouseClick(button(d, "btnFindPrev"), Qt::LeftButton);
        QCOMPARE(d.currentPage(), 16);

        typeFind(d, QStringLiteral("不存在"));
        QCOMPARE(findCount(d), QStringLiteral("未找到"));
        // A search without hits leaves the view where it was.
        QCOMPARE(d.currentPage(), 16);
        box->clear();
        // An emptied box shows no count at all, not 未找到.
        QCOMPARE(findCount(d), QString());
    }

    // Steps go by hit and not by page: the count moves on while the page stays the same.
    void twoHitsOnOnePageAreStepsOfTheirOwn() {
        Shown s(3, {1, 1});
        typeFind(s.dialog, QStringLiteral("稀有"));
        QCOMPARE(findCount(s.dialog), QStringLiteral("第 1 个，共 2 个"));
        s.dialog.find(+1);
        QCOMPARE(findCount(s.dialog), QStringLiteral("第 2 个，共 2 个"));
        QCOMPARE(s.dialog.currentPage(), 1);
    }

    void exportMenuListsTheFormatsInOrder() {
        Shown s(3);
        auto* menu = child<QMenu>(&s.dialog, "pmExport");
        QStringList captions;
        for (QAction* a : menu->actions()) captions << a->text();
        // exportAs() and the export tests name a format by its position, so the menu must keep the
        // order of the list given to the dialog.
        QCOMPARE(captions, (QStringList{"电子表格", "HTML", "JPEG", "PDF"}));
        // A click opens the menu at once; the button has no export of its own.
        QCOMPARE(button(s.dialog, "btnExport")->popupMode(), QToolButton::InstantPopup);
    }

    void exportsToTheChosenName_data() {
        // An index into fakeFormats, used as the position in the export menu.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("suffix added") << 0 << "五月"
                                      << "五月.xlsx";
        // The suffix is compared without regard to case, and the name stays as typed.
        QTest::newRow("suffix kept") << 0 << "五月.XLSX"
                                     << "五月.XLSX";
        // jpeg is not the format's default suffix, but the filter lists it, so nothing is added.
        QTest::newRow("second pattern kept") << 2 << "图.jpeg"
                                             << "图.jpeg";
        // 2024 is no suffix of this format, so .pdf goes after it and does not replace it.
        QTest::newRow("other dot") << 3 << "工资.2024"
                                   << "工资.2024.pdf";
        // A name that is nothing but .html counts as having no suffix yet, so one is added.
        QTest::newRow("only a dot name") << 1 << ".html"
                                         << ".html.html";
    }
    void exportsToTheChosenName() {
        QFETCH(int, format);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        ScriptedPrompts prompts;
        Shown s(3);
        const QString dir = QStringLiteral("/tmp/preview-out/");
        // Queued before the action is triggered, because the file dialog asks for its answer
        // during the trigger.
        Prompts::queueFileName(dir + chosen);
        child<QMenu>(&s.dialog, "pmExport")->actions().at(format)->trigger();
        QCOMPARE(s.log.paths, QStringList{dir + written});
        QCOMPARE(s.log.pages, 3);
        QCOMPARE(s.log.progressMaximum, 3);  // the progress window follows the writer's count
        QVERIFY(statusBar(s.dialog)->currentMessage().contains(written));
        QVERIFY2(prompts.problems().isEmpty(), qPrintable(prompts.problems()));
        QVERIFY(Prompts::shown().first().startsWith(QStringLiteral("save|")));
    }

    void exportFailuresAreShown() {
        ScriptedPrompts prompts;
        Shown s(3);
        s.log.answer = QStringLiteral("无法写入文件“x.xlsx”：磁盘已满。");
        // Answers are queued in the order they are needed: the name for the file dialog, then Ok
        // for the error box.
        Prompts::queueFileName(QStringLiteral("/tmp/x.xlsx"));
        Prompts::queue(QMessageBox::Ok);
        s.dialog.exportAs(0);
        QCOMPARE(s.log.paths.size(), 1);
        QVERIFY(Prompts::shown().last().contains(s.log.answer));
        QVERIFY(Prompts::shown().last().contains(QStringLiteral("|3|")));  // the error icon
        // A failed export must not leave a message in the status bar that reads like success.
        QVERIFY(statusBar(s.dialog)->currentMessage().isEmpty());

        // A writer that throws ends in the error box too, and the window goes on.
        s.log.throws = true;
        Prompts::queueFileName(QStringLiteral("/tmp/x.html"));
        Prompts::queue(QMessageBox::Ok);
        // answer still holds the text of the first failure, but the writer throws before returning
        // it, so the box must show the exception's own text.
        s.dialog.exportAs(1);
        QVERIFY(Prompts::shown().last().contains(QStringLiteral("disk full")));
        QVERIFY(statusBar(s.dialog)->currentMessage().isEmpty());

        // Cancelling the file dialog writes nothing.
        Prompts::queueFileName(QString());
        s.dialog.exportAs(2);
        // Still the two failed exports, each logged before it failed; the cancelled one never
        // reached the writer.
        QCOMPARE(s.log.paths.size(), 2);
    }

    // One picture per page: page files already there are replaced only when the user says so, and the
    // status names the files written, never the name typed (no file of that name is made).
    void jpegExportNamesItsPages() {
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        // Only the second of three pages has a file already, so the question must come from
        // looking at every page's name, not just the first or the one typed.
        const QString old = dir.filePath(QStringLiteral("sheet_2.jpg"));
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        // Takes the real formats instead of the fakes, as this test looks at the files on disk.
        PreviewDialog d(makeDocument(3), sheetExports());
        d.show();
        const int jpeg = 2;

        Prompts::queueFileName(dir.filePath(QStringLiteral("sheet.jpg")));
        Prompts::queue(QMessageBox::No);
        d.exportAs(jpeg);
        QVERIFY2(Prompts::shown().last().contains(QDir::toNativeSeparators(old)),
                 qPrintable(Prompts::shown().last()));
        // Still the three bytes of "old".
        QCOMPARE(QFileInfo(old).size(), 3);
        // Answering No stops the export before its first page, not only the page in question.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("sheet_1.jpg"))));
        QVERIFY(statusBar(d)->currentMessage().isEmpty());

        Prompts::queueFileName(dir.filePath(QStringLiteral("sheet.jpg")));
        Prompts::queue(QMessageBox::Yes);
        d.exportAs(jpeg);
        // entryList sorts by name, and listing the whole folder also shows that no sheet.jpg was
        // made.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{"sheet_1.jpg", "sheet_2.jpg", "sheet_3.jpg"}));
        // The three old bytes would not load as a picture and would give a width of 0, so this
        // shows the file was replaced.
        QCOMPARE(QImage(old).width(), 1240);
        const QString status = statusBar(d)->currentMessage();
        QVERIFY2(status.contains(QStringLiteral("3 个文件")) &&
                     status.contains(QStringLiteral("sheet_1.jpg")) &&
                     status.contains(QStringLiteral("sheet_3.jpg")) &&
                     !status.contains(QStringLiteral("sheet.jpg")),
                 qPrintable(status));
    }

    void quickPdfAsksOnlyTheName() {
        ScriptedPrompts prompts;
        {
            Shown s(3);
            Prompts::queueFileName(QStringLiteral("/tmp/快"));
            QTest::mouseClick(button(s.dialog, "btnQuickPdf"), Qt::LeftButton);
            QCOMPARE(s.log.paths, QStringList{QStringLiteral("/tmp/快.pdf")});
            // The sheet's title is offered as the name.
            QCOMPARE(Prompts::shown(),
                     QStringList{QStringLiteral("save|PDF 文件 (*.pdf)|测试工资发放表.pdf")});
        }
        {
            // A worker's name in the title never becomes a folder or a hidden file.
            Document doc = makeDocument(1);
            // The leading dots are dropped and both slashes and the colon become underscores,
            // giving _张_三_明细表.
            doc.title = QStringLiteral("../张/三:明细表");
            WriterLog log;
            PreviewDialog dialog(doc, fakeFormats(log, true));
            // Needed because the comparison below is with the whole record, which would otherwise
            // still hold the first window's prompt.
            Prompts::reset();
            Prompts::queueFileName(QStringLiteral("/tmp/快"));
            dialog.show();
            QTest::mouseClick(button(dialog, "btnQuickPdf"), Qt::LeftButton);
            QCOMPARE(Prompts::shown(),
                     QStringList{QStringLiteral("save|PDF 文件 (*.pdf)|_张_三_明细表.pdf")});
        }
        Shown none(3, {}, false);
        // Without a PDF format the button stays in the bar but cannot be used.
        QVERIFY(!button(none.dialog, "btnQuickPdf")->isEnabled());
    }

    // Paging and zooming a thirty-page document render only the pages that come into view. The times
    // are printed for the record; they are not asserted, as the machine is shared.
    void drawsLazily() {
        Shown s(30);
        PreviewDialog& d = s.dialog;
        PageView* v = pageView(d);
        QWidget* port = v->viewport();
        // repaint() draws at once instead of waiting for the event loop, so the count read next
        // already includes the opening view.
        port->repaint();
        const int atOpen = v->renderedCount();
        QVERIFY2(atOpen >= 1 && atOpen <= 2, qPrintable(QString::number(atOpen)));

        // The repaint is inside the timing, since the drawing is the cost of interest and the
        // action alone might only ask for it. Nanoseconds over 1e6 are milliseconds.
        auto timed = [&](const std::function<void()>& action) {
            QElapsedTimer t;
            t.start();
            action();
            port->repaint();
            return t.nsecsElapsed() / 1e6;
        };
        std::vector<double> next, last, first, zoom;
        for (int round = 0; round < 5; ++round) {
            next.push_back(timed([&] { d.nextPage(); }));
            last.push_back(timed([&] { d.lastPage(); }));
            first.push_back(timed([&] { d.firstPage(); }));
            // Even rounds zoom in and odd ones out, so the zoom only alternates between 100 % and
            // 125 %, and after the fifth round it stays at 125 %.
            zoom.push_back(timed([&] { round % 2 ? d.zoomOut() : d.zoomIn(); }));
        }
        // Takes a copy, so the sorting leaves the caller's list alone. The middle of five values
        // is not moved by one slow round.
        auto median = [](std::vector<double> times) {
            std::sort(times.begin(), times.end());
            return times[times.size() / 2];
        };
        qInfo(
            "30 pages, 1280x800: next %.1f ms, last %.1f ms, first %.1f ms, zoom step %.1f ms (medians of 5)",
            median(next), median(last), median(first), median(zoom));
        // Five rounds visit at most pages 1-3 and 29-30 at two zooms; every page of a zoom would be 60.
        QVERIFY2(v->renderedCount() - atOpen <= 5 * 2 * 4, qPrintable(QString::number(v->renderedCount())));
        // The drawn pages kept must stay fewer than the document has, even after visits to both
        // ends.
        QVERIFY(v->cachedCount() < 30);

        // A page already drawn at this zoom is not drawn again.
        d.lastPage();
        port->repaint();
        // The rounds ended on the first page at 125 % and the last page has just been drawn at
        // that zoom. Going to the first and back must therefore find both still kept and add
        // nothing to the count.
        const int before = v->renderedCount();
        d.firstPage();
        port->repaint();
        d.lastPage();
        port->repaint();
        QCOMPARE(v->renderedCount(), before);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc code has to be included below it;
// without that the program does not link.
QTEST_MAIN(TestPreview)
#include "test_preview.moc"

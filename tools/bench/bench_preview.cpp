// The preview on a made-up 36-page pay sheet (1200 rows) in a 1280 x 800 window: the first paint, and
// paging, zooming and finding with the page pictures drawn synchronously. The database is not used.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QWindow>

#include "../shots/preview_sample.h"
#include "bench.h"
#include "reports/preview.h"
#include "reports/preview_find.h"
#include "reports/preview_page_view.h"

namespace {

using report::PreviewDialog;

struct Shown {
    PreviewDialog preview;
    Shown() : preview(preview_sample::paySheet(1200), {}) {
        preview.setWindowState(Qt::WindowNoState);
        preview.resize(1280, 800);
        preview.show();
        // Painting starts once the window system has exposed the window.
        QElapsedTimer waited;
        waited.start();
        while (!preview.windowHandle()->isExposed() && waited.elapsed() < 5000) QApplication::processEvents();
        paint();
    }
    void paint() { preview.findChild<report::PageView*>()->viewport()->repaint(); }
};

BenchRegistrar open("preview: open to page 1 painted (36 pages)", [](const QString&) {
    return timeIt([] {
        Shown s;
        QApplication::processEvents();
    });
});

// Every timed step below must have drawn a page picture, or it timed nothing.
double drew(Shown& s, const std::function<void()>& step) {
    const int before = s.preview.findChild<report::PageView*>()->renderedCount();
    const double seconds = timeIt(step);
    if (s.preview.findChild<report::PageView*>()->renderedCount() == before) qFatal("the step drew no page");
    return seconds;
}

BenchRegistrar next("preview: next page, first time drawn", [](const QString&) {
    Shown s;
    return drew(s, [&] {
        s.preview.nextPage();
        s.paint();
    });
});

BenchRegistrar last("preview: last page, first time drawn", [](const QString&) {
    Shown s;
    return drew(s, [&] {
        s.preview.lastPage();
        s.paint();
    });
});

BenchRegistrar back("preview: back to page 1, already drawn", [](const QString&) {
    Shown s;
    s.preview.lastPage();
    s.paint();
    return timeIt([&] {
        s.preview.firstPage();
        s.paint();
    });
});

BenchRegistrar zoom("preview: zoom in one step (125 %)", [](const QString&) {
    Shown s;
    return drew(s, [&] {
        s.preview.zoomIn();
        s.paint();
    });
});

BenchRegistrar fit("preview: fit page", [](const QString&) {
    Shown s;
    return drew(s, [&] {
        s.preview.fitPage();
        s.paint();
    });
});

BenchRegistrar find("preview: find a name on page 12 and show it", [](const QString&) {
    Shown s;
    s.preview.findChild<QLineEdit*>(QStringLiteral("edtFind"))->setText(QStringLiteral("王小二"));
    return drew(s, [&] {
        s.preview.find(+1);
        s.paint();
    });
});

BenchRegistrar search("preview: search 36 pages for a name, no drawing", [](const QString&) {
    const report::Document doc = preview_sample::paySheet(1200);
    return timeIt([&] {
        if (report::findText(doc, QStringLiteral("王小二")).size() != 1)
            qFatal("the name was not found once");
    });
});

}  // namespace

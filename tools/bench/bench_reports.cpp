// The printed sheets over the 500-worker demo: the pay sheet of the last whole month from the click to
// page 1, each export beside a floor that writes the same items with the bare library, and the personal
// detail sheet of one worker over ten years. Every case runs its action once untimed first (fonts, file
// cache), then times it once; the benchmark program repeats the case and takes the median.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <xlsxwriter.h>

#include "bench.h"
#include "reports/detail_sheet.h"
#include "reports/pay_sheet.h"
#include "reports/text_layout.h"
#include "reports/writers.h"
#include "settle/settlement.h"
#include "store/database.h"
#include "core/texts.h"

namespace {

const QDate kBuilt(2024, 5, 6);

std::pair<QDate, QDate> lastMonth(Database& db) {
    const QDate end = texts::fromEdDate(db.scalar(QStringLiteral("SELECT max(day) FROM salary")).toString());
    const QDate first(end.year(), end.month(), 1);
    return {first.addMonths(-1), first.addDays(-1)};
}

// What the click does once the settlement list is on the screen: the scratch table, the layout, page 1.
QImage clickToFirstPage(Database& db, const settle::Settlement& s, QDate first, QDate last,
                        report::Document* out = nullptr) {
    report::fillPaySheetTable(db, s.rows);
    report::Document doc = report::buildPaySheet(report::readPaySheetTable(db, first, last, kBuilt));
    QImage page = report::renderPage(doc, 0, report::kUnitsPerInch);
    if (out) *out = std::move(doc);
    return page;
}

report::Document paySheet(const QString& path) {
    Database db(path);
    db.open();
    const auto [first, last] = lastMonth(db);
    const settle::Settlement s = settle::loadSettlement(db, allWorkersNode(), first, last);
    report::Document doc;
    clickToFirstPage(db, s, first, last, &doc);
    if (doc.pages.size() < 10) qFatal("the benchmark database should give a pay sheet of many pages");
    return doc;
}

double timedTwice(const std::function<void()>& action) {
    action();
    return timeIt(action);
}

// The same rectangles, lines and texts drawn with bare Cairo and Pango, the library the PDF export uses:
// one layout per text line with its own font, default font options.
void barePdf(const report::Document& doc, const QString& path) {
    cairo_surface_t* surface = cairo_pdf_surface_create(QFile::encodeName(path).constData(), 595.276, 841.89);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 0.75, 0.75);
    for (const report::Page& page : doc.pages) {
        for (const report::RectItem& r : page.rects) {
            cairo_set_source_rgb(cr, r.fill.redF(), r.fill.greenF(), r.fill.blueF());
            cairo_rectangle(cr, r.box.x(), r.box.y(), r.box.width(), r.box.height());
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (const report::LineItem& l : page.lines) {
            cairo_move_to(cr, l.line.x1(), l.line.y1());
            cairo_line_to(cr, l.line.x2(), l.line.y2());
            cairo_stroke(cr);
        }
        for (const report::TextItem& t : page.texts)
            for (int k = 0; k < t.lines.size(); ++k) {
                PangoLayout* layout = pango_cairo_create_layout(cr);
                PangoFontDescription* font = pango_font_description_new();
                pango_font_description_set_family(font, t.font.family.toUtf8().constData());
                pango_font_description_set_absolute_size(font, t.font.pixelSize * PANGO_SCALE);
                pango_layout_set_font_description(layout, font);
                const QByteArray text = t.lines[k].toUtf8();
                pango_layout_set_text(layout, text.constData(), int(text.size()));
                cairo_move_to(cr, t.baselines[size_t(k)].x(), t.baselines[size_t(k)].y() - t.font.pixelSize);
                pango_cairo_show_layout(cr, layout);
                pango_font_description_free(font);
                g_object_unref(layout);
            }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The same cells written with bare libxlsxwriter: numbers with one number format, texts as strings,
// empty framed cells as blanks, with one framed format (no fills, fonts, merges or row heights).
void bareXlsx(const report::Document& doc, const QString& path) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    format_set_border(money, LXW_BORDER_THIN);
    lxw_format* framed = workbook_add_format(wb);
    format_set_border(framed, LXW_BORDER_THIN);
    for (const report::Page& page : doc.pages)
        for (const report::TextItem& t : page.texts) {
            if (t.row < 0) continue;
            if (t.number)
                worksheet_write_number(ws, lxw_row_t(t.row), lxw_col_t(t.column), *t.number, money);
            else if (t.text.isEmpty())
                worksheet_write_blank(ws, lxw_row_t(t.row), lxw_col_t(t.column), framed);
            else
                worksheet_write_string(ws, lxw_row_t(t.row), lxw_col_t(t.column), t.text.toUtf8().constData(),
                                       framed);
        }
    workbook_close(wb);
}

BenchRegistrar click("reports: pay sheet, click to page 1, month", [](const QString& path) {
    Database db(path);
    db.open();
    const auto [first, last] = lastMonth(db);
    const settle::Settlement s = settle::loadSettlement(db, allWorkersNode(), first, last);
    return timedTwice([&] { clickToFirstPage(db, s, first, last); });
});

BenchRegistrar layoutOnly("reports: pay sheet, layout only, month", [](const QString& path) {
    Database db(path);
    db.open();
    const auto [first, last] = lastMonth(db);
    report::fillPaySheetTable(db, settle::loadSettlement(db, allWorkersNode(), first, last).rows);
    const report::PaySheetData data = report::readPaySheetTable(db, first, last, kBuilt);
    return timedTwice([&] { report::buildPaySheet(data); });
});

BenchRegistrar pdf("reports: pay sheet PDF", [](const QString& path) {
    const report::Document doc = paySheet(path);
    QTemporaryDir dir;
    return timedTwice([&] { report::writePdf(doc, dir.filePath(QStringLiteral("a.pdf"))); });
});
BenchRegistrar pdfFloor("reports: pay sheet PDF floor (bare Cairo/Pango)", [](const QString& path) {
    const report::Document doc = paySheet(path);
    QTemporaryDir dir;
    return timedTwice([&] { barePdf(doc, dir.filePath(QStringLiteral("a.pdf"))); });
});

BenchRegistrar xlsx("reports: pay sheet xlsx", [](const QString& path) {
    const report::Document doc = paySheet(path);
    QTemporaryDir dir;
    return timedTwice([&] { report::writeXlsx(doc, dir.filePath(QStringLiteral("a.xlsx"))); });
});
BenchRegistrar xlsxFloor("reports: pay sheet xlsx floor (bare libxlsxwriter)", [](const QString& path) {
    const report::Document doc = paySheet(path);
    QTemporaryDir dir;
    return timedTwice([&] { bareXlsx(doc, dir.filePath(QStringLiteral("a.xlsx"))); });
});

BenchRegistrar html("reports: pay sheet HTML", [](const QString& path) {
    const report::Document doc = paySheet(path);
    QTemporaryDir dir;
    return timedTwice([&] { report::writeHtml(doc, dir.filePath(QStringLiteral("a.html"))); });
});

BenchRegistrar jpeg("reports: pay sheet JPEG, per page", [](const QString& path) {
    const report::Document doc = paySheet(path);
    QTemporaryDir dir;
    return timedTwice([&] { report::writeJpeg(doc, dir.filePath(QStringLiteral("a.jpg"))); }) /
           double(doc.pages.size());
});

BenchRegistrar detail("reports: detail sheet, one worker, ten years, to page 1", [](const QString& path) {
    Database db(path);
    db.open();
    const QDate end = texts::fromEdDate(db.scalar(QStringLiteral("SELECT max(day) FROM salary")).toString());
    const int id =
        db.scalar(QStringLiteral("SELECT id FROM worker ORDER BY rowid LIMIT 1 OFFSET 250")).toInt();
    report::DetailSheetData data{QStringLiteral("张三"), end.addYears(-10).addDays(1), end, kBuilt, {}};
    // The list is on the screen already when the button is pressed.
    data.rows = settle::loadPersonalDetail(db, id, data.first, data.last);
    // Ten years on the 500-worker file, two on the 5000-worker one: hundreds of lines at least.
    if (data.rows.size() < 300) qFatal("the benchmark worker should have hundreds of lines");
    return timedTwice([&] {
        const report::Document doc = report::buildDetailSheet(data);
        report::renderPage(doc, 0, report::kUnitsPerInch);
    });
});

}  // namespace

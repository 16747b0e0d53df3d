// PDF through Cairo and Pango. Qt's PDF writer gives every glyph the first character the font maps to it,
// so a reader finds 工 as the radical ⼯, and glyphs reached by shaping only (a ligature, an alternate
// digit) come back as nothing. Pango hands Cairo the text of every glyph cluster it shaped, and Cairo
// writes exactly that text into the file: searching, copying and reading aloud give what was drawn.
#include <QDir>
#include <QSaveFile>

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <memory>

#include "reports/text_layout.h"
#include "reports/writers.h"

namespace report {

namespace {

// The reason comes from the file or from Cairo, depending on which of them failed in writePdf.
QString cannotWrite(const QString& path, const QString& why) {
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), why);
}

// Cairo calls this for each chunk of output, with the QSaveFile as closure. A short write counts
// as failure; the surface keeps that status, and writePdf reads it once drawing is over.
cairo_status_t writeTo(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<QSaveFile*>(closure);
    return file->write(reinterpret_cast<const char*>(data), length) == qint64(length)
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

// The free function is part of the type, so an Owned pointer stores no deleter and is as small as
// a plain pointer.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

// Gives g_object_unref the exact signature that the deleter of layout_ needs.
void freeObject(void* object) {
    g_object_unref(object);
}

void setColor(cairo_t* cr, const QColor& c) {
    cairo_set_source_rgba(cr, c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

// Draws texts with the layout's fonts, unhinted and at unrounded positions, as the layout measured them.
class TextPainter {
public:
    // One layout serves every text of the document. The context is changed after the layout was
    // made from it, so the layout has to be told at the end, or it could keep results shaped with
    // the old settings. The transform of cr should already be set here, as writePdf does.
    explicit TextPainter(cairo_t* cr) : cr_(cr), layout_(pango_cairo_create_layout(cr), freeObject) {
        PangoContext* context = pango_layout_get_context(layout());
        Owned<cairo_font_options_t, cairo_font_options_destroy> options(cairo_font_options_create());
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, options.get());
        pango_context_set_round_glyph_positions(context, FALSE);
        // Ideographs missing from a Latin font fall back to the Chinese forms, as on the screen.
        pango_context_set_language(context, pango_language_from_string("zh-cn"));
        pango_layout_context_changed(layout());
    }

    // Items from the layout code carry one baseline per line, and each line is then drawn alone at
    // its given place, with no new breaking or aligning. If the counts differ, Pango sets the
    // whole text in the box instead.
    void draw(const TextItem& t) {
        if (t.lines.isEmpty()) return;
        setFont(t.font);
        setColor(cr_, t.color);
        if (t.baselines.size() == size_t(t.lines.size())) {
            // No wrapping: the lines are broken already, and the branch below may have left a box
            // width on the shared layout.
            pango_layout_set_width(layout(), -1);
            for (int i = 0; i < t.lines.size(); ++i) {
                const QByteArray text = t.lines[i].toUtf8();
                pango_layout_set_text(layout(), text.constData(), int(text.size()));
                // Pango places a layout by its top, the item by its baseline. With a baseline at y
                // = 100 that lies 14 below the layout's top, drawing starts at y = 86.
                const double baseline = pango_layout_get_baseline(layout()) / double(PANGO_SCALE);
                const QPointF at = t.baselines[size_t(i)];
                cairo_move_to(cr_, at.x(), at.y() - baseline);
                pango_cairo_show_layout(cr_, layout());
            }
            return;
        }
        // Built by hand without baselines: the lines set in the box by its alignment.
        const QByteArray text = t.lines.join(QLatin1Char('\n')).toUtf8();
        pango_layout_set_text(layout(), text.constData(), int(text.size()));
        // Pango counts in 1/1024 units, so a box 200 wide is passed as 204800; wider lines wrap.
        pango_layout_set_width(layout(), int(t.box.width() * PANGO_SCALE));
        pango_layout_set_alignment(layout(), (t.alignment & Qt::AlignRight)     ? PANGO_ALIGN_RIGHT
                                             : (t.alignment & Qt::AlignHCenter) ? PANGO_ALIGN_CENTER
                                                                                : PANGO_ALIGN_LEFT);
        int width = 0, height = 0;
        pango_layout_get_size(layout(), &width, &height);
        const double h = height / double(PANGO_SCALE);
        // A text taller than its box overflows evenly when centred: 20 high in a box of 16 starts
        // 2 above the top.
        const double y = (t.alignment & Qt::AlignBottom)    ? t.box.bottom() - h
                         : (t.alignment & Qt::AlignVCenter) ? t.box.center().y() - h / 2
                                                            : t.box.top();
        cairo_move_to(cr_, t.box.left(), y);
        pango_cairo_show_layout(cr_, layout());
        // The layout is shared, so the alignment goes back to the default for the next item. The
        // width needs no reset, since both branches set their own.
        pango_layout_set_alignment(layout(), PANGO_ALIGN_LEFT);
    }

private:
    PangoLayout* layout() const { return static_cast<PangoLayout*>(layout_.get()); }

    // Neighbouring items often share a font, so an equal one is not set again.
    void setFont(const Font& f) {
        if (current_ && current_->family == f.family && current_->pixelSize == f.pixelSize &&
            current_->bold == f.bold)
            return;
        Owned<PangoFontDescription, pango_font_description_free> d(pango_font_description_new());
        // A Latin font has no ideographs (the footer's 第…页 is in Arial): the Chinese fallback as on screen.
        const QByteArray family = (f.family + QStringLiteral(",Noto Sans CJK SC")).toUtf8();
        pango_font_description_set_family(d.get(), family.constData());
        pango_font_description_set_weight(d.get(), f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        // An absolute size is taken in the context's units, not in points, so 16 report units stay
        // 16 under the page's scale.
        pango_font_description_set_absolute_size(d.get(), f.pixelSize * PANGO_SCALE);
        pango_layout_set_font_description(layout(), d.get());
        // Points into the item just drawn and is read at the next call, so the document must
        // outlive the painter and stay unchanged meanwhile.
        current_ = &f;
    }

    cairo_t* cr_;
    std::unique_ptr<void, void (*)(void*)> layout_;
    const Font* current_ = nullptr;
};

// Fills come first, then lines, then texts, so that a fill never hides a border or a word.
void drawPage(cairo_t* cr, TextPainter& text, const Page& page) {
    for (const RectItem& r : page.rects) {
        if (!r.fill.isValid()) continue;
        setColor(cr, r.fill);
        cairo_rectangle(cr, r.box.x(), r.box.y(), r.box.width(), r.box.height());
        cairo_fill(cr);
    }
    // Square caps reach half a line width past each end, which closes the corners where two
    // borders meet.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    for (const LineItem& l : page.lines) {
        setColor(cr, l.color);
        cairo_set_line_width(cr, l.width);
        static const double dashes[] = {6, 4};
        // Zero dashes means a solid line. This is set for each line because the context keeps the
        // pattern of the line before.
        cairo_set_dash(cr, dashes, l.dashed ? 2 : 0, 0);
        cairo_move_to(cr, l.line.x1(), l.line.y1());
        cairo_line_to(cr, l.line.x2(), l.line.y2());
        cairo_stroke(cr);
    }
    cairo_set_dash(cr, nullptr, 0, 0);
    for (const TextItem& t : page.texts) text.draw(t);
}

}  // namespace

// Returns an empty string on success. Until the commit at the end, a file already at path keeps
// its contents.
QString writePdf(const Document& doc, const QString& path, const Progress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return cannotWrite(path, file.errorString());
    // PDF measures in points, 72 to the inch. Surface size and drawing scale both use this factor,
    // so the page fills its paper exactly.
    const double points = 72.0 / kUnitsPerInch;
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    {
        // The surface writes into file, so this block ends its life before the file is committed
        // or cancelled. The painter, the context and the surface go in that order.
        Owned<cairo_surface_t, cairo_surface_destroy> surface(cairo_pdf_surface_create_for_stream(
            writeTo, &file, doc.paperSize.width() * points, doc.paperSize.height() * points));
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                       doc.title.toUtf8().constData());
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                       QStringLiteral("Varelt工资").toUtf8().constData());
        Owned<cairo_t, cairo_destroy> cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), points, points);
        TextPainter text(cr.get());
        const int total = int(doc.pages.size());
        for (int i = 0; i < total; ++i) {
            drawPage(cr.get(), text, doc.pages[size_t(i)]);
            // Ends the page and starts an empty one; the scale set above stays in force.
            cairo_show_page(cr.get());
            if (progress) progress(i + 1, total);
        }
        // Finishing writes out what Cairo still holds, including the end of the file, so the
        // status is complete only after it.
        cairo_surface_finish(surface.get());
        status = cairo_surface_status(surface.get());
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        file.cancelWriting();
        // The file's own message, such as a full disk, says more than Cairo's general write error
        // and is preferred when there is one.
        return cannotWrite(path, file.error() != QFileDevice::NoError
                                     ? file.errorString()
                                     : QString::fromUtf8(cairo_status_to_string(status)));
    }
    if (!file.commit()) return cannotWrite(path, file.errorString());
    return {};
}

}  // namespace report

#include "reports/text_layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

#include <algorithm>

namespace report {

namespace {

// Fonts and their metrics are asked for thousands of times per sheet; build each once.
struct Measured {
    QFont font;
    QFontMetricsF metrics;
    double capHeight = 0;  // asked for by every text item; the metrics work it out again each time
};

const Measured& measured(const Font& f) {
    // A sheet asks for one font many times in a row: the last one is answered without making a key.
    static Font lastFont;
    static const Measured* last = nullptr;
    if (last && f.pixelSize == lastFont.pixelSize && f.bold == lastFont.bold && f.family == lastFont.family)
        return *last;
    static QHash<QString, Measured*> cache;
    const QString key = f.family + QLatin1Char('|') + QString::number(qRound(f.pixelSize * kTextScale)) +
                        (f.bold ? QLatin1String("|b") : QLatin1String("|r"));
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        QFont font = drawingFont(f);
        auto* m = new Measured{font, QFontMetricsF(font)};
        m->capHeight = m->metrics.capHeight();
        it = cache.insert(key, m);
    }
    lastFont = f;
    last = *it;
    return *last;
}

Font make(const char* family, const char* sheetFamily, double px) {
    Font f;
    f.family = QString::fromUtf8(family);
    f.sheetFamily = QString::fromUtf8(sheetFamily);
    f.pixelSize = px;
    return f;
}

}  // namespace

Font songti(double px) {
    return make("Noto Serif CJK SC", "宋体", px);
}
Font heiti(double px) {
    return make("Noto Sans CJK SC", "黑体", px);
}
Font arial(double px) {
    return make("Liberation Sans", "Arial", px);
}

QString withoutControls(const QString& text) {
    auto control = [](QChar ch) {
        const char16_t u = ch.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\n') || (u >= 0x7F && u <= 0x9F);
    };
    if (std::none_of(text.begin(), text.end(), control)) return text;
    QString clean = text;
    clean.removeIf(control);
    return clean;
}

QFont drawingFont(const Font& f) {
    QFont font;
    // A Latin font has no ideographs (the footer's 第…页 is in Arial): name the Chinese fallback, or Qt
    // picks the Japanese forms.
    font.setFamilies({f.family, QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(qMax(1, qRound(f.pixelSize * kTextScale)));
    font.setBold(f.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The template's boxes were drawn for fonts whose lines are about 1.1 em apart (a 24-unit cell holds
// one 16-unit line between 3-unit gaps); the CJK fonts' own 1.44 em would not fit them.
double linePitch(const Font& f) {
    return f.pixelSize * 1.125;
}

double textWidth(const QString& text, const Font& f) {
    return measured(f).metrics.horizontalAdvance(text) / kTextScale;
}

QStringList breakLines(const QString& text, const Font& f, double width) {
    QStringList out;
    if (text.isEmpty()) return out;
    const Measured& m = measured(f);
    const double limit = width * kTextScale;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (m.metrics.horizontalAdvance(paragraph) <= limit) {
            out << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, m.font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(limit);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // A break between words leaves the space at the end of the line, where it would push a
            // right-aligned line inwards.
            while (piece.size() > 1 && piece.endsWith(QLatin1Char(' '))) piece.chop(1);
            out << piece;
        }
        layout.endLayout();
    }
    return out;
}

double boxHeight(int lineCount, const Font& f, const Gaps& gaps) {
    return lineCount * linePitch(f) + gaps.top + gaps.bottom;
}

TextItem placeLines(const QRectF& box, const QStringList& lines, const Font& f, int alignment,
                    const Gaps& gaps) {
    std::vector<double> widths;
    if (alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
        const Measured& m = measured(f);
        widths.reserve(size_t(lines.size()));
        for (const QString& line : lines) widths.push_back(m.metrics.horizontalAdvance(line) / kTextScale);
    }
    return placeMeasuredLines(box, lines, widths, f, alignment, gaps);
}

TextItem placeMeasuredLines(const QRectF& box, const QStringList& lines, const std::vector<double>& widths,
                            const Font& f, int alignment, const Gaps& gaps) {
    TextItem t;
    t.box = box;
    t.lines = lines;
    t.text = lines.join(QLatin1Char('\n'));
    t.font = f;
    t.alignment = alignment;
    const Measured& m = measured(f);
    const QRectF inner = box.adjusted(gaps.left, gaps.top, -gaps.right, -gaps.bottom);
    const double pitch = linePitch(f);
    const double total = pitch * lines.size();
    double top = inner.top();
    if (alignment & Qt::AlignBottom)
        top = inner.bottom() - total;
    else if (alignment & Qt::AlignVCenter)
        top = inner.center().y() - total / 2;
    // Centre the capitals and the ideographs' body on each line's middle, whatever the font's ascent.
    const double drop = pitch / 2 + m.capHeight / kTextScale / 2;
    t.baselines.reserve(size_t(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        double x = inner.left();
        if (alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
            const double w = widths.at(size_t(i));
            x = (alignment & Qt::AlignRight) ? inner.right() - w : inner.center().x() - w / 2;
        }
        t.baselines.emplace_back(x, top + i * pitch + drop);
    }
    return t;
}

TextItem placeText(const QRectF& box, const QString& text, const Font& f, int alignment, const Gaps& gaps,
                   bool wrap) {
    const QStringList lines = wrap ? breakLines(text, f, box.width() - gaps.left - gaps.right)
                                   : (text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
    TextItem t = placeLines(box, lines, f, alignment, gaps);
    t.text = text;
    return t;
}

}  // namespace report

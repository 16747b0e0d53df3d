#include "reports/pay_slips.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "reports/pay_sheet.h"
#include "reports/sheet_layout.h"
#include "reports/text_layout.h"
#include "reports/writers.h"
#include "core/texts.h"

namespace report {

using namespace payslips;

namespace {

const Gaps kCellGaps{3, 1, 3, 1};
const Gaps kSummaryGaps{4, 4, 4, 4};
const QColor kGrey(110, 110, 110);
const QColor kRule(200, 200, 200);
const QColor kNetPayFill(255, 242, 204);
const QColor kNetPayGrey(226, 226, 226);  // the phone slip's: its picture is grey

bool isNetPay(const QString& caption) {
    return caption.startsWith(QStringLiteral("实发"));
}

// The workload is shown as the list shows it; the other numbers are money.
bool isMoney(const QString& caption) {
    return caption != QStringLiteral("工作量");
}

struct SlipCell {
    QString caption;
    QString text;
    std::optional<double> number;
    QString numberFormat;
    bool numeric = false;
};

// The worker's cells under the slip's captions: the name, 工种, then the settlement's other columns.
std::vector<SlipCell> slipCells(const QStringList& columns, const SlipWorker& w) {
    std::vector<SlipCell> cells;
    cells.push_back({columns.value(0, QStringLiteral("姓名")), withoutControls(w.name), {}, {}, false});
    cells.push_back({QStringLiteral("工种"), withoutControls(w.jobType), {}, {}, false});
    for (int c = 1; c < columns.size(); ++c) {
        const QString text = w.cells.value(c);
        if (isMoney(columns[c])) {
            const AmountCell a = amountCell(text);
            cells.push_back({columns[c], a.text, a.number, a.numberFormat, true});
        } else {
            cells.push_back({columns[c], withoutControls(text), numberOf(text), {}, true});
        }
    }
    return cells;
}

bool sameMonth(const QDate& first, const QDate& last) {
    return first.year() == last.year() && first.month() == last.month();
}

QString dayName(const QString& stored, bool oneMonth) {
    // Read by hand: a date parsed for each line of 500 strips was a third of their accounts' cost.
    const QStringView text(stored);
    auto digits = [&text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t u = text[i].unicode();
            if (u < u'0' || u > u'9') return -1;
            value = value * 10 + (u - u'0');
        }
        return value;
    };
    if (text.size() >= 10 && text[4] == u'-' && text[7] == u'-') {
        const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        if (QDate::isValid(year, month, day))
            return oneMonth ? QString::number(day) + u'日'
                            : QString::number(month) + u'/' + QString::number(day);
    }
    const QDate d = texts::fromEdDate(stored);
    if (!d.isValid()) return stored;
    return oneMonth ? QStringLiteral("%1日").arg(d.day())
                    : QStringLiteral("%1/%2").arg(d.month()).arg(d.day());
}

QString signedAmount(const std::optional<double>& v) {
    if (!v) return QString();
    return (*v > 0 ? QStringLiteral("+") : QString()) + groupedAmount(*v);
}

QString oneLine(const QString& text) {
    QString t = withoutControls(text);
    t.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    return t.trimmed();
}

// The lines capped at max; the last line kept says with an ellipsis that there is more.
QStringList capped(QStringList lines, int max, const Font& f, double width) {
    if (lines.size() <= max) return lines;
    lines = lines.mid(0, max);
    QString& last = lines.back();
    while (!last.isEmpty() && textWidth(last + QStringLiteral("…"), f) > width) last.chop(1);
    last += QStringLiteral("…");
    return lines;
}

}  // namespace

QString paySlipTitle(const QDate& first, const QDate& last) {
    return periodText(first, last) + QStringLiteral("工资条");
}

QString slipPeriodName(const QDate& first, const QDate& last) {
    if (sameMonth(first, last) && first.day() == 1 && last.day() == last.daysInMonth())
        return QStringLiteral("%1年%2月").arg(first.year()).arg(first.month());
    return periodText(first, last, QStringLiteral("-"));
}

namespace {

// A workload as the lists show it; a whole number, as most are, without taking it apart digit by digit.
QString workloadText(double value) {
    if (value == std::floor(value) && std::abs(value) < 1e15) return QString::number(qint64(value));
    return texts::generalNumber(value);
}

// The account in pieces that a line is never broken inside: "16日 148，" stays together.
QStringList summaryParts(const SlipWorker& worker, const QDate& first, const QDate& last) {
    const bool oneMonth = sameMonth(first, last);
    QStringList days, records, advances;
    int worked = 0;  // days, the rows being in date order
    const QString* lastDay = nullptr;
    for (const settle::DetailRow& r : worker.lines) {
        if (r.workLine) continue;  // the strip counts days; the lines are on the phone slip
        const QString day = dayName(r.storedDate, oneMonth);
        if (r.isRecord() || r.isAdvance()) {
            QString text = day + QLatin1Char(' ') +
                           (r.isRecord() ? signedAmount(r.amount)
                            : r.advance  ? groupedAmount(*r.advance)
                                         : QString());
            const QString why = oneLine(r.note());
            if (!why.isEmpty()) text += QLatin1Char(' ') + why;
            (r.isRecord() ? records : advances) << text;
            continue;
        }
        if (!lastDay || *lastDay != r.storedDate) ++worked;
        lastDay = &r.storedDate;
        days << day + QLatin1Char(' ') + (r.workload ? workloadText(*r.workload) : oneLine(r.type)) +
                    QStringLiteral("，");
    }
    QStringList parts = std::move(days);
    if (parts.isEmpty()) {
        parts << QStringLiteral("本期无出勤");
    } else {
        parts.back().chop(1);
        parts.front().prepend(QStringLiteral("出勤 %1 天：").arg(worked));
    }
    auto add = [&parts](const QStringList& items, const QString& lead) {
        for (int i = 0; i < items.size(); ++i)
            parts << (i == 0 ? lead : QString()) + items[i] +
                         (i + 1 < items.size() ? QStringLiteral("，") : QString());
    };
    add(records, QStringLiteral("；奖扣："));
    add(advances, QStringLiteral("；借支："));
    return parts;
}

// The width of a short text as the sum of its characters' advances, each character measured once per
// font: names, amounts and the pieces of an account are ideographs, digits and punctuation, which are
// set side by side as they are, but for the kerning of two Latin characters ("11" is set closer in
// Arial's metrics), which is measured once per pair. Measuring every cell and piece of 500 strips through
// the shaper took most of the click to page 1. A text with a character outside the basic plane is
// measured whole. The widths are exact enough to place a right-aligned amount by.
class CharacterWidths {
public:
    explicit CharacterWidths(const Font& f) : font_(f) {}
    double operator()(const QString& piece) {
        double w = 0;
        char16_t previous = 0;
        for (const QChar ch : piece) {
            if (ch.isSurrogate()) return textWidth(piece, font_);
            const char16_t u = ch.unicode();
            auto it = widths_.constFind(u);
            if (it == widths_.constEnd()) it = widths_.insert(u, textWidth(QString(ch), font_));
            w += it.value();
            if (previous != 0 && previous < kLatinEnd && u < kLatinEnd) w += kerning(previous, u);
            previous = u;
        }
        return w;
    }

private:
    static constexpr char16_t kLatinEnd = 0x0250;
    double kerning(char16_t a, char16_t b) {
        const quint32 key = (quint32(a) << 16) | b;
        auto it = kerning_.constFind(key);
        if (it == kerning_.constEnd()) {
            const QChar pair[2] = {QChar(a), QChar(b)};
            const double whole = textWidth(QString(pair, 2), font_);
            it = kerning_.insert(key, whole - widths_.value(a) - widths_.value(b));
        }
        return it.value();
    }
    Font font_;
    QHash<char16_t, double> widths_;
    QHash<quint32, double> kerning_;
};

// Lines filled with whole pieces, at most maxLines and one more to say there are more; a piece wider
// than a line alone is broken as any text. A line's width is taken as the sum of its pieces' (a unit to
// spare for the joins).
QStringList wrapParts(const QStringList& parts, CharacterWidths& widthOf, const Font& f, double width,
                      int maxLines) {
    QStringList lines;
    QString line;
    double used = 0;
    for (const QString& part : parts) {
        if (lines.size() > maxLines) return lines;
        const double w = widthOf(part);
        if (!line.isEmpty() && used + w <= width - 1) {
            line += part;
            used += w;
            continue;
        }
        if (!line.isEmpty()) lines << line;
        line = part;
        used = w;
        if (w > width) {
            QStringList broken = breakLines(line, f, width);
            line = broken.takeLast();
            used = textWidth(line, f);
            lines << broken;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

// The items of part moved down by dy onto page, its texts in grid row gridRow.
void addMoved(Page& page, const Page& part, double dy, int gridRow) {
    for (RectItem r : part.rects) {
        r.box.translate(0, dy);
        page.rects.push_back(r);
    }
    for (LineItem l : part.lines) {
        l.line.translate(0, dy);
        page.lines.push_back(l);
    }
    for (TextItem t : part.texts) {
        t.box.translate(0, dy);
        for (QPointF& b : t.baselines) b.ry() += dy;
        t.row = gridRow;
        page.texts.push_back(std::move(t));
    }
}

}  // namespace

QString workSummary(const SlipWorker& worker, const QDate& first, const QDate& last) {
    return summaryParts(worker, first, last).join(QString());
}

Document buildPaySlips(const PaySlipData& data) {
    Document doc;
    doc.title = paySlipTitle(data.first, data.last);
    doc.sheetName = QStringLiteral("工资条");
    doc.paperSize = QSizeF(mm(210), mm(297));
    doc.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);

    const Font headFont = songti(13), nameFont = songti(14), numberFont = arial(14), summaryFont = songti(12);
    const double left = kMargin, top = kMargin;
    const double footerTop = doc.paperSize.height() - kMargin - kFooterBand;

    // Every worker's cells, and the columns as wide as their widest text, spread over the table's width.
    std::vector<std::vector<SlipCell>> cells;
    cells.reserve(size_t(data.workers.size()));
    for (const SlipWorker& w : data.workers) cells.push_back(slipCells(data.columns, w));
    const std::vector<SlipCell> captions = slipCells(data.columns, SlipWorker{});
    const int columnCount = int(captions.size());
    std::vector<double> natural(size_t(columnCount), 0);
    Font boldNumberFont = numberFont, boldNameFont = nameFont;
    boldNumberFont.bold = boldNameFont.bold = true;
    CharacterWidths nameWidths(nameFont), numberWidths(numberFont), boldNameWidths(boldNameFont),
        boldNumberWidths(boldNumberFont);
    auto widthOf = [&](const SlipCell& cell) {
        return cell.numeric ? numberWidths(cell.text) : nameWidths(cell.text);
    };
    for (int c = 0; c < columnCount; ++c) {
        natural[size_t(c)] = std::max(48.0, textWidth(captions[size_t(c)].caption, headFont));
        for (const auto& row : cells)
            natural[size_t(c)] = std::max(natural[size_t(c)], widthOf(row[size_t(c)]));
        natural[size_t(c)] = std::min(natural[size_t(c)] + kCellGaps.left + kCellGaps.right + 8, 200.0);
    }
    double sum = 0;
    for (double w : natural) sum += w;
    std::vector<double> edges{left};
    for (int c = 0; c < columnCount; ++c) {
        const double w = natural[size_t(c)] * kTableWidth / sum;
        doc.grid.columnWidths.push_back(w);
        edges.push_back(edges.back() + w);
    }
    edges.back() = left + kTableWidth;
    auto inner = [&](int c) {
        return edges[size_t(c) + 1] - edges[size_t(c)] - kCellGaps.left - kCellGaps.right;
    };

    QStringList captionTexts;
    for (const SlipCell& c : captions) captionTexts << c.caption;
    const std::vector<HeaderCell> header = headerCells(captionTexts, edges, headFont, kCellGaps);
    double headerHeight = kHeaderHeight;
    for (const HeaderCell& h : header)
        headerHeight = std::max(headerHeight, boxHeight(int(h.lines.size()), headFont, kCellGaps));
    // Every strip's header is the same: laid out once at the top and moved down to each strip.
    Page headerRow;
    addHeaderRow(headerRow, left, 0, headerHeight, header, headFont, kCellGaps, 0);

    // Each strip's lines and height, laid out once.
    struct Strip {
        std::vector<QStringList> values;
        std::vector<std::vector<double>> widths;  // of each value's lines
        double valueHeight = 0;
        QString summary;
        QStringList summaryLines;
        double summaryHeight = 0;
        double height() const { return valueHeight + summaryHeight; }
    };
    std::vector<Strip> strips;
    strips.reserve(cells.size());
    CharacterWidths pieceWidths(summaryFont);
    for (int i = 0; i < int(cells.size()); ++i) {
        Strip s;
        s.valueHeight = kValueHeight;
        for (int c = 0; c < columnCount; ++c) {
            const SlipCell& cell = cells[size_t(i)][size_t(c)];
            const Font& f = cell.numeric ? numberFont : nameFont;
            // A text that fits by its characters' widths, with a unit to spare, is one line as it is, and
            // that width places it.
            const double width = cell.text.contains(QLatin1Char('\n')) ? inner(c) + 1 : widthOf(cell);
            // 实发 is set in bold, a little wider: placed by its bold width.
            const bool net = isNetPay(cell.caption);
            std::vector<double> widths;
            if (width + 1 <= inner(c)) {
                s.values.push_back(cell.text.isEmpty() ? QStringList() : QStringList{cell.text});
                if (!cell.text.isEmpty())
                    widths.push_back(!net ? width
                                          : (cell.numeric ? boldNumberWidths : boldNameWidths)(cell.text));
            } else {
                s.values.push_back(breakLines(cell.text, f, inner(c)));
                const Font& drawn = net ? (cell.numeric ? boldNumberFont : boldNameFont) : f;
                for (const QString& line : s.values.back()) widths.push_back(textWidth(line, drawn));
            }
            s.widths.push_back(std::move(widths));
            s.valueHeight = std::max(
                s.valueHeight,
                boxHeight(int(s.values.back().size()), cell.numeric ? numberFont : nameFont, kCellGaps));
        }
        const QStringList parts = summaryParts(data.workers[i], data.first, data.last);
        s.summary = parts.join(QString());
        const double width = kTableWidth - kSummaryGaps.left - kSummaryGaps.right;
        s.summaryLines = capped(wrapParts(parts, pieceWidths, summaryFont, width, kSummaryLines),
                                kSummaryLines, summaryFont, width);
        s.summaryHeight =
            boxHeight(int(std::max<qsizetype>(1, s.summaryLines.size())), summaryFont, kSummaryGaps);
        strips.push_back(std::move(s));
    }

    // Strips to pages: a strip goes whole onto the page it fits, with a cut line above it when it is not
    // the page's first.
    const double body = footerTop - (top + kTitleBand);
    std::vector<std::vector<int>> pages(1);
    double used = 0;
    for (int i = 0; i < int(strips.size()); ++i) {
        const double need = headerHeight + strips[size_t(i)].height();
        const double withCut = pages.back().empty() ? need : need + 2 * kCutGap;
        if (used + withCut > body + 1e-6 && !pages.back().empty()) {
            pages.emplace_back();
            used = need;
        } else {
            used += withCut;
        }
        pages.back().push_back(i);
    }

    // Every page's title is the same: laid out once.
    const TextItem pageTitle = placeText(QRectF(left, top, kTableWidth, kTitleBand), doc.title, heiti(20),
                                         Qt::AlignHCenter | Qt::AlignVCenter, kCellGaps, false);
    for (size_t p = 0; p < pages.size(); ++p) {
        Page page;
        if (p > 0) doc.grid.rowBreaks.push_back(int(doc.grid.rowHeights.size()));
        double y = top;
        TextItem title = pageTitle;
        title.row = addGridRow(doc, kTitleBand);
        title.column = 0;
        title.columnSpan = columnCount;
        page.texts.push_back(std::move(title));
        y += kTitleBand;

        for (size_t k = 0; k < pages[p].size(); ++k) {
            const int i = pages[p][k];
            const Strip& s = strips[size_t(i)];
            if (k > 0) {
                // The cut line halfway between two strips; in a spreadsheet the bottom edge of the upper
                // gap row.
                page.lines.push_back(
                    {QLineF(left, y + kCutGap, left + kTableWidth, y + kCutGap), kGrey, 1, true});
                TextItem cut;
                cut.box = QRectF(left, y, kTableWidth, kCutGap);
                cut.row = addGridRow(doc, kCutGap);
                cut.column = 0;
                cut.columnSpan = columnCount;
                cut.cutBelow = true;
                page.texts.push_back(std::move(cut));
                addGridRow(doc, kCutGap);
                y += 2 * kCutGap;
            }
            addMoved(page, headerRow, y, addGridRow(doc, headerHeight));
            y += headerHeight;

            const int valueRow = addGridRow(doc, s.valueHeight);
            for (int c = 0; c < columnCount; ++c) {
                const SlipCell& cell = cells[size_t(i)][size_t(c)];
                const QRectF box(edges[size_t(c)], y, edges[size_t(c) + 1] - edges[size_t(c)], s.valueHeight);
                const bool net = isNetPay(cell.caption);
                Font f = cell.numeric ? numberFont : nameFont;
                f.bold = net;
                if (net) page.rects.push_back({box, kNetPayFill});
                TextItem t = placeMeasuredLines(
                    box, s.values[size_t(c)], s.widths[size_t(c)], f,
                    cell.numeric ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignCenter), kCellGaps);
                t.text = cell.text;
                t.number = cell.number;
                t.numberFormat = cell.numberFormat;
                t.row = valueRow;
                t.column = c;
                t.framed = true;
                if (net) t.background = kNetPayFill;
                page.texts.push_back(std::move(t));
            }
            addRowFrames(page, y, s.valueHeight, edges, true);
            y += s.valueHeight;

            const QRectF summaryBox(left, y, kTableWidth, s.summaryHeight);
            TextItem summary = placeLines(summaryBox, s.summaryLines, summaryFont,
                                          Qt::AlignLeft | Qt::AlignVCenter, kSummaryGaps);
            summary.text = s.summary;
            summary.row = addGridRow(doc, s.summaryHeight);
            summary.column = 0;
            summary.columnSpan = columnCount;
            summary.framed = true;
            page.texts.push_back(std::move(summary));
            addRowFrames(page, y, s.summaryHeight, {left, left + kTableWidth}, true);
            y += s.summaryHeight;
        }

        TextItem footer =
            placeText(QRectF(left, footerTop + 3.78, kTableWidth, 18.90), QStringLiteral("第%1页").arg(p + 1),
                      arial(13), Qt::AlignCenter, kCellGaps, false);
        footer.column = 0;
        footer.columnSpan = columnCount;
        addPageFooter(doc, page, y, footerTop, kFooterBand, std::move(footer));
        doc.pages.push_back(std::move(page));
    }
    return doc;
}

namespace {

// The narrow page: about a phone's width in report units (see kPhoneDpi).
constexpr double kPhoneWidth = 360;
constexpr double kPhoneMargin = 16;
constexpr double kLineRowHeight = 20;

class PhoneLayout {
public:
    explicit PhoneLayout(Page& page) : page_(page) {}
    double y = kPhoneMargin;
    static constexpr double left = kPhoneMargin;
    static constexpr double width = kPhoneWidth - 2 * kPhoneMargin;

    // A text across the page (or in a part of it), wrapped; returns its height.
    double text(const QString& t, const Font& f, int alignment, double x = left, double w = width,
                const QColor& color = Qt::black, double minHeight = 0) {
        const QStringList lines = breakLines(t, f, w - kCellGaps.left - kCellGaps.right);
        const double h =
            std::max(minHeight, boxHeight(int(std::max<qsizetype>(1, lines.size())), f, kCellGaps));
        TextItem item = placeLines(QRectF(x, y, w, h), lines, f, alignment, kCellGaps);
        item.text = t;
        item.color = color;
        page_.texts.push_back(std::move(item));
        return h;
    }
    void rule(const QColor& color = kRule) {
        page_.lines.push_back({QLineF(left, y, left + width, y), color, 1});
    }
    void fill(double h, const QColor& color) { page_.rects.push_back({QRectF(left, y, width, h), color}); }

private:
    Page& page_;
};

}  // namespace

Document buildPhoneSlip(const PaySlipData& data, int worker) {
    Document doc;
    const SlipWorker& w = data.workers.at(worker);
    doc.title = withoutControls(w.name) + QStringLiteral(" ") + paySlipTitle(data.first, data.last);
    doc.sheetName = QStringLiteral("工资条");
    doc.margins = QMarginsF(kPhoneMargin, kPhoneMargin, kPhoneMargin, kPhoneMargin);
    Page page;
    PhoneLayout l(page);
    const int leftAlign = Qt::AlignLeft | Qt::AlignVCenter, rightAlign = Qt::AlignRight | Qt::AlignVCenter;

    l.y += l.text(QStringLiteral("工资条"), heiti(26), Qt::AlignCenter);
    l.y += l.text(periodText(data.first, data.last), songti(16), Qt::AlignCenter, l.left, l.width, kGrey);
    l.y += 10;
    const std::vector<SlipCell> cells = slipCells(data.columns, w);
    Font nameFont = heiti(24);
    nameFont.bold = true;
    // The name on the left, the job type on the right of the same line.
    const double nameHeight = l.text(cells[0].text, nameFont, leftAlign, l.left, l.width * 0.62);
    l.text(cells[1].text, songti(18), rightAlign, l.left + l.width * 0.62, l.width * 0.38, kGrey, nameHeight);
    l.y += nameHeight + 6;
    l.rule(Qt::black);

    for (size_t c = 2; c < cells.size(); ++c) {
        const SlipCell& cell = cells[c];
        const bool net = isNetPay(cell.caption);
        Font label = net ? heiti(19) : songti(18), value = arial(net ? 22 : 19);
        label.bold = value.bold = net;
        const double h = std::max(38.0, boxHeight(1, value, kCellGaps) + 8);
        if (net) l.fill(h, kNetPayGrey);
        l.text(cell.caption, label, leftAlign, l.left, l.width * 0.45, Qt::black, h);
        l.text(cell.text, value, rightAlign, l.left + l.width * 0.45, l.width * 0.55, Qt::black, h);
        l.y += h;
        l.rule();
    }

    l.y += 14;
    l.y += l.text(QStringLiteral("明细"), heiti(19), leftAlign);
    l.y += 2;
    const bool oneMonth = sameMonth(data.first, data.last);
    const Font rowFont = songti(16), numberFont = arial(16);
    const double x[] = {l.left, l.left + 72, l.left + 160, l.left + 236, l.left + l.width};
    auto cellsAt = [&](const QStringList& values, const Font& f, const Font& nf, double h) {
        for (int c = 0; c < 4; ++c) {
            TextItem t = placeLines(QRectF(x[c], l.y, x[c + 1] - x[c], h),
                                    breakLines(values[c], c >= 2 ? nf : f, x[c + 1] - x[c] - 6),
                                    c >= 2 ? nf : f, c >= 2 ? rightAlign : leftAlign, kCellGaps);
            page.texts.push_back(std::move(t));
        }
    };
    const double rowHeight = 26;
    l.fill(rowHeight, QColor(235, 235, 235));
    cellsAt(
        {QStringLiteral("日期"), QStringLiteral("类型"), QStringLiteral("工作量"), QStringLiteral("金额")},
        rowFont, rowFont, rowHeight);
    l.y += rowHeight;
    if (w.lines.isEmpty()) {
        l.y += l.text(QStringLiteral("本期无记录"), rowFont, leftAlign, l.left, l.width, kGrey, rowHeight);
    }
    for (int i = 0; i < w.lines.size(); ++i) {
        const settle::DetailRow& r = w.lines[i];
        // A faint rule between one day (with its work lines) or record and the next.
        if (i > 0 && !r.workLine) l.rule(QColor(230, 230, 230));
        if (r.workLine) {
            // A work line under its day, one short row: what he made, how many, at what price, for how
            // much. The day above names the date.
            l.y += l.text(oneLine(r.note()), songti(15), leftAlign, x[1], x[4] - x[1], kGrey, kLineRowHeight);
            continue;
        }
        const std::optional<double> amount = r.isAdvance() ? r.advance : r.amount;
        cellsAt({dayName(r.storedDate, oneMonth), oneLine(r.type),
                 r.workload ? texts::generalNumber(*r.workload) : QString(),
                 r.isRecord() ? signedAmount(amount) : (amount ? groupedAmount(*amount) : QString())},
                rowFont, numberFont, rowHeight);
        l.y += rowHeight;
        const QString why = oneLine(r.note());
        if (!why.isEmpty()) l.y += l.text(why, songti(15), leftAlign, l.left + 16, l.width - 16, kGrey);
    }
    l.rule(QColor(230, 230, 230));
    l.y += 12;
    l.y += l.text(QStringLiteral("制表日期：") + texts::shortDate(data.built), songti(14), rightAlign, l.left,
                  l.width, kGrey);
    doc.paperSize = QSizeF(kPhoneWidth, l.y + kPhoneMargin);
    doc.pages.push_back(std::move(page));
    return doc;
}

QStringList slipFileNames(const PaySlipData& data, const QString& suffix) {
    const QString period = slipPeriodName(data.first, data.last);
    auto safe = [](const QString& name) {
        QString s = withoutControls(name);
        for (QChar& ch : s)
            if (ch.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(ch)) ch = QLatin1Char('_');
        s = s.trimmed();
        while (s.startsWith(QLatin1Char('.'))) s.remove(0, 1);
        // Room for the period, an id and the suffix within a file system's 255 bytes.
        if (s.size() > 60) s.truncate(60);
        return s.isEmpty() ? QStringLiteral("未命名") : s;
    };
    QStringList bases;
    QHash<QString, int> count;
    for (const SlipWorker& w : data.workers) {
        bases << period + QLatin1Char('_') + safe(w.name);
        ++count[bases.back().toCaseFolded()];
    }
    QStringList names;
    for (int i = 0; i < bases.size(); ++i) {
        QString base = bases[i];
        if (count.value(base.toCaseFolded()) > 1) base += QStringLiteral("_%1").arg(data.workers[i].workerId);
        names << base + QLatin1Char('.') + suffix;
    }
    return names;
}

QString slipSuffix(SlipFormat format) {
    switch (format) {
        case SlipFormat::Png:
            return QStringLiteral("png");
        case SlipFormat::Jpeg:
            return QStringLiteral("jpg");
        case SlipFormat::Pdf:
            break;
    }
    return QStringLiteral("pdf");
}

QImage renderPhoneSlip(const Document& doc) {
    const QImage drawn = renderPage(doc, 0, kPhoneDpi);
    // By hand: the general conversion took as long as drawing the page.
    QImage grey(drawn.size(), QImage::Format_Grayscale8);
    grey.setDotsPerMeterX(drawn.dotsPerMeterX());
    grey.setDotsPerMeterY(drawn.dotsPerMeterY());
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        uchar* to = grey.scanLine(y);
        for (int x = 0; x < drawn.width(); ++x) to[x] = uchar(qGray(from[x]));
    }
    return grey;
}

namespace {

QByteArray encodePhoneSlip(const Document& doc, SlipFormat format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool png = format == SlipFormat::Png;
    // PNG at zlib's quickest level: a page of flat colours packs nearly as small, and 500 of them at the
    // default level took minutes. JPEG at 85: the text's edges stay clean, and it packs quicker than 90.
    if (!renderPhoneSlip(doc).save(&buffer, png ? "PNG" : "JPEG", 85)) return {};
    return bytes;
}

}  // namespace

QString writeSlipFiles(const PaySlipData& data, SlipFormat format, const QString& folder,
                       const QStringList& names, const std::vector<bool>& skip,
                       const std::function<void(int done, int total)>& progress) {
    const QDir dir(folder);
    const QString home = QFileInfo(dir.absolutePath()).absoluteFilePath();
    const int total = int(data.workers.size());
    auto skipped = [&skip](int i) { return i < int(skip.size()) && skip[size_t(i)]; };
    // Laid out here, up to the first name that would land elsewhere.
    std::vector<Document> docs;
    docs.reserve(size_t(total));
    QString refused;
    for (int i = 0; i < total && refused.isEmpty(); ++i) {
        // A name is made safe before it comes here; this is the last guard that nothing lands elsewhere.
        if (!skipped(i) && (names.value(i).isEmpty() ||
                            QFileInfo(dir.absoluteFilePath(names.value(i))).absolutePath() != home))
            refused = QStringLiteral("文件名“%1”不在所选的文件夹中，未写入").arg(names.value(i));
        else
            docs.push_back(skipped(i) ? Document() : buildPhoneSlip(data, i));
    }
    const int laidOut = int(docs.size());

    // The pictures are drawn and packed on every core while this thread writes them in the workers'
    // order, so a file that cannot be written stops the run with the ones before it written and none
    // after. Each drawing thread lives through the whole run: a new one would load its fonts again.
    std::vector<QByteArray> pictures(docs.size());
    std::vector<char> ready(docs.size(), 0);
    std::mutex lock;
    std::condition_variable done;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    auto draw = [&] {
        for (int k = next++; k < laidOut && !stop; k = next++) {
            const Document& doc = docs[size_t(k)];
            QByteArray picture = doc.pages.empty() ? QByteArray() : encodePhoneSlip(doc, format);
            const std::lock_guard<std::mutex> hold(lock);
            pictures[size_t(k)] = std::move(picture);
            ready[size_t(k)] = 1;
            done.notify_all();
        }
    };
    std::vector<std::thread> drawing;
    if (format != SlipFormat::Pdf)
        for (int t = 0; t < std::clamp(QThread::idealThreadCount(), 1, 8); ++t) drawing.emplace_back(draw);
    struct Joined {
        std::vector<std::thread>& threads;
        std::atomic<bool>& stop;
        ~Joined() {
            stop = true;
            for (std::thread& t : threads) t.join();
        }
    } joined{drawing, stop};

    for (int i = 0; i < laidOut; ++i) {
        if (!skipped(i)) {
            const QString path = dir.absoluteFilePath(names.value(i));
            if (format == SlipFormat::Pdf) {
                const QString reason = writePdf(docs[size_t(i)], path);
                if (!reason.isEmpty()) return reason;
            } else {
                QByteArray picture;
                {
                    std::unique_lock<std::mutex> hold(lock);
                    done.wait(hold, [&] { return ready[size_t(i)] != 0; });
                    picture = std::move(pictures[size_t(i)]);
                }
                QSaveFile file(path);
                const QString why = QStringLiteral("无法写入文件“%1”：%2");
                if (!file.open(QIODevice::WriteOnly))
                    return why.arg(QDir::toNativeSeparators(path), file.errorString());
                if (picture.isEmpty()) {
                    file.cancelWriting();
                    return why.arg(QDir::toNativeSeparators(path), QStringLiteral("图片编码失败"));
                }
                if (file.write(picture) != picture.size() || !file.commit())
                    return why.arg(QDir::toNativeSeparators(path), file.errorString());
            }
        }
        if (progress) progress(i + 1, total);
    }
    return refused;
}

}  // namespace report

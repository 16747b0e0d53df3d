// The spreadsheet: the sheet's grid with the pages one under the other, written with libxlsxwriter.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>
#include <QVariant>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "reports/text_layout.h"
#include "reports/writers.h"

namespace report {

namespace {

QString failed(const QString& path, const QString& why) {
    return QStringLiteral("无法写入表格文件“%1”：%2").arg(QDir::toNativeSeparators(path), why);
}

// libxlsxwriter takes black (0) as "no colour"; a fill is always given as a real colour here.
lxw_color_t colorOf(const QColor& c) {
    const lxw_color_t rgb = lxw_color_t(c.red()) << 16 | lxw_color_t(c.green()) << 8 | lxw_color_t(c.blue());
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
}

// Characters XML 1.0 cannot hold would make the whole file unreadable; Excel's limit is 32767 per cell.
QByteArray cellUtf8(const QString& text) {
    QString clean = withoutControls(text);
    if (clean.size() > 32767) clean.truncate(32767);
    return clean.toUtf8();
}

// A first, quick test that two cells look alike; a spreadsheet of thousands of cells shares a handful of
// formats.
struct FormatKey {
    const TextItem* t;
    bool operator==(const FormatKey& o) const {
        const TextItem& a = *t;
        const TextItem& b = *o.t;
        return a.font.pixelSize == b.font.pixelSize && a.font.bold == b.font.bold &&
               a.alignment == b.alignment && a.framed == b.framed && a.cutBelow == b.cutBelow &&
               a.background == b.background &&
               a.color == b.color && a.number.has_value() == b.number.has_value() &&
               a.numberFormat == b.numberFormat && a.font.sheetFamily == b.font.sheetFamily &&
               a.font.family == b.font.family;
    }
};
size_t qHash(const FormatKey& k, size_t seed = 0) {
    const TextItem& t = *k.t;
    return qHashMulti(seed, t.font.family, t.font.pixelSize, t.alignment, t.framed, t.background.rgba(),
                      t.number.has_value(), t.numberFormat);
}

// What libxlsxwriter is told about a cell's look. Two formats it cannot tell apart must be one object: it
// caches the style index only on the first of equal formats and hashes the others again at every cell.
struct SheetLook {
    QByteArray family;
    double points = 0;
    bool bold = false;
    QRgb color = 0;
    lxw_format_alignments horizontal = LXW_ALIGN_LEFT;
    lxw_format_alignments vertical = LXW_ALIGN_VERTICAL_TOP;
    bool framed = false;
    bool cutBelow = false;
    QRgb background = 0;
    bool filled = false;
    QByteArray numberFormat;

    explicit SheetLook(const TextItem& t)
        : family((t.font.sheetFamily.isEmpty() ? t.font.family : t.font.sheetFamily).toUtf8()),
          points(t.font.pixelSize * 72.0 / kUnitsPerInch),
          bold(t.font.bold),
          color(t.color.rgb()),
          horizontal((t.alignment & Qt::AlignRight)     ? LXW_ALIGN_RIGHT
                     : (t.alignment & Qt::AlignHCenter) ? LXW_ALIGN_CENTER
                                                        : LXW_ALIGN_LEFT),
          vertical((t.alignment & Qt::AlignBottom)    ? LXW_ALIGN_VERTICAL_BOTTOM
                   : (t.alignment & Qt::AlignVCenter) ? LXW_ALIGN_VERTICAL_CENTER
                                                      : LXW_ALIGN_VERTICAL_TOP),
          framed(t.framed),
          cutBelow(t.cutBelow),
          background(t.background.isValid() ? t.background.rgb() : 0),
          filled(t.background.isValid()),
          numberFormat(t.number ? t.numberFormat.toUtf8() : QByteArray()) {}

    bool operator==(const SheetLook&) const = default;
};
size_t qHash(const SheetLook& k, size_t seed = 0) {
    return qHashMulti(seed, k.family, k.points, k.bold, k.color, int(k.horizontal), int(k.vertical), k.framed,
                      k.cutBelow, k.background, k.filled, k.numberFormat);
}

class Formats {
public:
    explicit Formats(lxw_workbook* wb) : wb_(wb) {}

    lxw_format* of(const TextItem& t) {
        auto it = byItem_.constFind(FormatKey{&t});
        if (it != byItem_.constEnd()) return *it;
        const SheetLook look(t);
        lxw_format*& f = byLook_[look];
        if (!f) f = create(look);
        byItem_.insert(FormatKey{&t}, f);
        return f;
    }

private:
    lxw_format* create(const SheetLook& look) {
        lxw_format* f = workbook_add_format(wb_);
        format_set_font_name(f, look.family.constData());
        format_set_font_size(f, look.points);
        if (look.bold) format_set_bold(f);
        if (QColor(look.color) != Qt::black) format_set_font_color(f, colorOf(QColor(look.color)));
        format_set_align(f, look.horizontal);
        format_set_align(f, look.vertical);
        format_set_text_wrap(f);
        if (look.framed) format_set_border(f, LXW_BORDER_THIN);
        if (look.cutBelow) format_set_bottom(f, LXW_BORDER_DASHED);
        if (look.filled) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, colorOf(QColor(look.background)));
        }
        if (!look.numberFormat.isEmpty()) format_set_num_format(f, look.numberFormat.constData());
        return f;
    }

    lxw_workbook* wb_;
    QHash<FormatKey, lxw_format*> byItem_;  // keys point into the document, which outlives the writer
    QHash<SheetLook, lxw_format*> byLook_;
};

// Writes every page's texts into their cells and sets up printing like the paper.
void fillSheet(lxw_workbook* wb, lxw_worksheet* ws, const Document& doc, const Progress& progress) {
    const Grid& grid = doc.grid;
    Formats formats(wb);
    for (size_t c = 0; c < grid.columnWidths.size(); ++c)
        worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c), grid.columnWidths[c], nullptr);
    // A spreadsheet draws rows in whole pixels; rounding down keeps each page band within its paper.
    for (size_t r = 0; r < grid.rowHeights.size(); ++r)
        worksheet_set_row(ws, lxw_row_t(r), std::floor(grid.rowHeights[r]) * 72.0 / kUnitsPerInch, nullptr);

    const int total = int(doc.pages.size());
    for (int p = 0; p < total; ++p) {
        for (const TextItem& t : doc.pages[size_t(p)].texts) {
            if (t.row < 0 || t.column < 0) continue;
            lxw_format* f = formats.of(t);
            const auto r = lxw_row_t(t.row);
            const auto c = lxw_col_t(t.column);
            if (t.rowSpan > 1 || t.columnSpan > 1)
                worksheet_merge_range(ws, r, c, lxw_row_t(t.row + t.rowSpan - 1),
                                      lxw_col_t(t.column + t.columnSpan - 1), "", f);
            const QString text = t.text.isEmpty() ? t.lines.join(QLatin1Char('\n')) : t.text;
            if (t.number && std::isfinite(*t.number))
                worksheet_write_number(ws, r, c, *t.number, f);
            else if (text.isEmpty())
                worksheet_write_blank(ws, r, c, f);
            else  // always a string: a name such as "=1+1" must never become a formula
                worksheet_write_string(ws, r, c, cellUtf8(text).constData(), f);
        }
        if (progress) progress(p + 1, total);
    }

    worksheet_set_paper(ws, 9);  // A4
    worksheet_set_portrait(ws);
    const double inch = kUnitsPerInch;
    worksheet_set_margins(ws, doc.margins.left() / inch, doc.margins.right() / inch, doc.margins.top() / inch,
                          doc.margins.bottom() / inch);
    std::vector<lxw_row_t> rowBreaks;
    for (int r : grid.rowBreaks)
        if (r > 0 && rowBreaks.size() < 1023) rowBreaks.push_back(lxw_row_t(r));
    if (!rowBreaks.empty()) {
        rowBreaks.push_back(0);
        worksheet_set_h_pagebreaks(ws, rowBreaks.data());
    }
    std::vector<lxw_col_t> columnBreaks;
    for (int c : grid.columnBreaks)
        if (c > 0 && columnBreaks.size() < 1023) columnBreaks.push_back(lxw_col_t(c));
    if (!columnBreaks.empty()) {
        columnBreaks.push_back(0);
        worksheet_set_v_pagebreaks(ws, columnBreaks.data());
    }
    if (grid.printAcross) worksheet_print_across(ws);
    // A spreadsheet program measures columns in its own character widths, a little wider than the paper's
    // units: fitted to as many pages across as the paper has, the columns of each page stay together,
    // and every page band keeps its own title and header rows as on paper. Each band carries those rows
    // already, so they are not also set as print titles (that would print them twice).
    worksheet_fit_to_pages(ws, uint16_t(columnBreaks.empty() ? 1 : columnBreaks.size()), 0);
    if (!grid.rowHeights.empty() && !grid.columnWidths.empty())
        worksheet_print_area(ws, 0, 0, lxw_row_t(grid.rowHeights.size() - 1),
                             lxw_col_t(grid.columnWidths.size() - 1));
}

// Creates the workbook beside path, lets fill write its one sheet and renames it to path at the end: a
// failed write leaves no broken file there.
QString saveWorkbook(const QString& path, const QString& sheetName,
                     const std::function<void(lxw_workbook*, lxw_worksheet*)>& fill) {
    const QFileInfo target(path);
    if (target.isDir()) return failed(path, QStringLiteral("同名的文件夹已存在"));
    const QString temp = target.dir().filePath(
        QStringLiteral(".%1.%2.part").arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook* wb = workbook_new(tempName.constData());
    if (!wb) return failed(path, QStringLiteral("无法创建表格"));
    QString name = sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName;
    if (workbook_validate_sheet_name(wb, name.toUtf8().constData()) != LXW_NO_ERROR)
        name = QStringLiteral("Sheet1");
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.toUtf8().constData());
    if (ws) fill(wb, ws);
    const lxw_error closed = workbook_close(wb);
    if (!ws || closed != LXW_NO_ERROR) {
        QFile::remove(temp);
        return failed(path, ws ? QString::fromUtf8(lxw_strerror(closed)) : QStringLiteral("无法创建工作表"));
    }
    // rename() replaces an existing file in one step, so the name never points at a partial file.
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return failed(path, QStringLiteral("无法把临时文件改名为所选的文件名"));
    }
    return {};
}

}  // namespace

QString writeXlsx(const Document& doc, const QString& path, const Progress& progress) {
    return saveWorkbook(path, doc.sheetName,
                        [&](lxw_workbook* wb, lxw_worksheet* ws) { fillSheet(wb, ws, doc, progress); });
}

QString writeTableXlsx(const QString& sheetName, const QStringList& header, const QVector<QVariantList>& rows,
                       const QString& path) {
    return saveWorkbook(path, sheetName, [&](lxw_workbook* wb, lxw_worksheet* ws) {
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        for (int c = 0; c < header.size(); ++c) {
            worksheet_write_string(ws, 0, lxw_col_t(c), cellUtf8(header[c]).constData(), bold);
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 14, nullptr);
        }
        for (int r = 0; r < rows.size(); ++r) {
            const auto row = lxw_row_t(r + 1);
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant& v = rows[r][c];
                const auto column = lxw_col_t(c);
                if (v.typeId() == QMetaType::Double && std::isfinite(v.toDouble()))
                    worksheet_write_number(ws, row, column, v.toDouble(), nullptr);
                else if (!v.toString().isEmpty())  // a name such as "=1+1" must never become a formula
                    worksheet_write_string(ws, row, column, cellUtf8(v.toString()).constData(), nullptr);
            }
        }
        worksheet_freeze_panes(ws, 1, 0);
    });
}

}  // namespace report

#include "staff/table_file.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <memory>
#include <optional>

#include "core/texts.h"

namespace {

QString cannotRead(const QString& path, const QString& why) {
    return QStringLiteral("无法读取表格文件“%1”：%2").arg(QDir::toNativeSeparators(path), why);
}

// A part of a workbook larger than this is no roster: refusing it keeps a crafted file from filling
// the memory as it unpacks.
constexpr zip_uint64_t kMaxPartSize = 256ull * 1024 * 1024;

// The workbook's parts, read whole from the zip archive by name.
class Archive {
public:
    explicit Archive(const QString& path) {
        int code = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!zip_) {
            zip_error_t e;
            zip_error_init_with_code(&e, code);
            error_ = QString::fromLocal8Bit(zip_error_strerror(&e));
            zip_error_fini(&e);
        }
    }
    ~Archive() {
        if (zip_) zip_discard(zip_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool isOpen() const { return zip_ != nullptr; }
    const QString& error() const { return error_; }

    // The part's bytes; nothing when the archive has no such part or it cannot be unpacked.
    std::optional<QByteArray> part(const QString& name) {
        const QByteArray utf8 = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip_, utf8.constData(), ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        if (st.size > kMaxPartSize) {
            error_ = QStringLiteral("表格太大");
            return std::nullopt;
        }
        zip_file_t* f = zip_fopen(zip_, utf8.constData(), ZIP_FL_NOCASE);
        if (!f) {
            error_ = QString::fromLocal8Bit(zip_strerror(zip_));
            return std::nullopt;
        }
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
        if (got < 0 || zip_uint64_t(got) != st.size) error_ = QString::fromLocal8Bit(zip_file_strerror(f));
        zip_fclose(f);
        if (got < 0 || zip_uint64_t(got) != st.size) return std::nullopt;
        return bytes;
    }

private:
    zip_t* zip_ = nullptr;
    QString error_;
};

// The text of a string item (<si> or <is>): its own <t> or the <t> of each run, never the phonetic
// guide (<rPh>) that East Asian spreadsheets keep beside a name. The reader stands on the item's start.
QString stringItem(QXmlStreamReader& xml) {
    QString text;
    int phonetic = 0;
    const QString end = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(const QByteArray& bytes) {
    QStringList strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si") strings << stringItem(xml);
    }
    return strings;
}

// Whether a number format shows a date or a time: the built-in ones by their ids (with those of
// Chinese and other East Asian spreadsheets), a format of the file's own by its letters outside quotes,
// escapes and brackets.
bool isDateFormat(int id, const QString& code) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty()) return false;
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == u'"') quoted = false;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;  // the next character is shown as it is
        } else if (c == u'[') {
            ++bracket;
        } else if (c == u']') {
            bracket = std::max(0, bracket - 1);
        } else if (bracket == 0 && QStringLiteral("dDmMyYhHsS").contains(c)) {
            return true;
        }
    }
    return false;
}

// For each cell style (the s of a cell), whether it shows a date.
QVector<bool> dateStyles(const QByteArray& bytes) {
    QHash<int, QString> codes;
    QVector<bool> styles;
    QXmlStreamReader xml(bytes);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                             xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                styles << isDateFormat(id, codes.value(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return styles;
}

// A stored number as the cell shows it: a date as yyyy-mm-dd (with the time when it has one), any other
// number in the general form.
QString numberText(const QString& stored, bool isDate, bool date1904) {
    bool ok = false;
    const double v = stored.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return stored;
    if (!isDate || v < 0 || v > 2958465) return texts::generalNumber(v);
    // Day 0 is 1899-12-30 in the 1900 system: its day 60 is a 29 February 1900 that never was, so from
    // day 61 on this counts right, and real rosters hold no dates of early 1900.
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    double days = std::floor(v);
    int seconds = int(std::lround((v - days) * 86400));
    if (seconds == 86400) {
        days += 1;
        seconds = 0;
    }
    const QDate date = base.addDays(qint64(days));
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (days == 0 && seconds != 0 && !date1904) return time;
    return seconds == 0 ? texts::edDate(date) : texts::edDate(date) + QLatin1Char(' ') + time;
}

// The column of a cell reference, from 0: "BC12" gives 54.
int columnOf(QStringView ref) {
    int column = 0;
    for (int i = 0; i < ref.size() && i < 4 && ref[i].isLetter(); ++i)
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    return column - 1;
}

struct Workbook {
    QString sheetPath;
    bool date1904 = false;
};

// The first sheet's part, found through the workbook's relationships.
Workbook firstSheet(Archive& zip) {
    Workbook book;
    QString relationId;
    if (const auto bytes = zip.part(QStringLiteral("xl/workbook.xml"))) {
        QXmlStreamReader xml(*bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == u"workbookPr") {
                const QStringView v = xml.attributes().value(QLatin1String("date1904"));
                book.date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet" && relationId.isEmpty()) {
                // r:id, in whichever namespace the file's dialect gives it.
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == u"id" && !a.namespaceUri().isEmpty()) relationId = a.value().toString();
            }
        }
    }
    if (!relationId.isEmpty()) {
        if (const auto bytes = zip.part(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
            QXmlStreamReader xml(*bytes);
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"Relationship" &&
                    xml.attributes().value(QLatin1String("Id")) == relationId) {
                    const QString target = xml.attributes().value(QLatin1String("Target")).toString();
                    book.sheetPath = target.startsWith(u'/')
                                         ? target.mid(1)
                                         : QDir::cleanPath(QStringLiteral("xl/") + target);
                }
            }
        }
    }
    if (book.sheetPath.isEmpty()) book.sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    return book;
}

// Reads the cells of a sheet, row by row.
QVector<TableRow> sheetRows(const QByteArray& bytes, const QStringList& strings, const QVector<bool>& dates,
                            bool date1904, QString* error) {
    QVector<TableRow> rows;
    QXmlStreamReader xml(bytes);
    int lastRow = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"row") continue;
        TableRow row;
        const int numbered = xml.attributes().value(QLatin1String("r")).toInt();
        row.line = numbered > 0 ? numbered : lastRow + 1;
        lastRow = row.line;
        int lastColumn = -1;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = xml.attributes();
            const QStringView ref = a.value(QLatin1String("r"));
            const int column = ref.isEmpty() ? lastColumn + 1 : columnOf(ref);
            if (column < 0 || column > 16383) {
                *error = QStringLiteral("单元格“%1”的位置不对").arg(ref);
                return {};
            }
            lastColumn = column;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString value;
            QString stored;
            bool hasValue = false;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v") {
                    stored = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == u"is") {
                    value = stringItem(xml);
                } else {
                    xml.skipCurrentElement();
                }
            }
            if (hasValue) {
                if (type == u"s") {
                    bool ok = false;
                    const int index = stored.toInt(&ok);
                    if (!ok || index < 0 || index >= strings.size()) {
                        *error = QStringLiteral("单元格%1的文字找不到").arg(ref);
                        return {};
                    }
                    value = strings[index];
                } else if (type == u"b") {
                    value = stored == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                } else if (type.isEmpty() || type == u"n") {
                    value = numberText(stored, style >= 0 && style < dates.size() && dates[style], date1904);
                } else {
                    value = stored;  // str (a formula's text), e (an error such as #N/A), d (an ISO date)
                }
            }
            while (row.cells.size() < column) row.cells << QString();
            if (row.cells.size() == column)
                row.cells << value;
            else
                row.cells[column] = value;
        }
        if (!row.cells.isEmpty()) rows.push_back(std::move(row));
    }
    if (xml.hasError()) *error = QStringLiteral("表格内容损坏（%1）").arg(xml.errorString());
    return rows;
}

// Splits text into records of fields; a quoted field may hold the separator, doubled quotes and line
// breaks. Each record keeps the line it starts on.
QVector<TableRow> splitRecords(const QString& text, QChar separator) {
    QVector<TableRow> rows;
    TableRow row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    row.line = 1;
    auto endField = [&] {
        row.cells << field;
        field.clear();
        fieldStarted = false;
    };
    auto endRecord = [&] {
        endField();
        // A blank line is no row, but it still counts for the line numbers.
        if (!(row.cells.size() == 1 && row.cells.front().isEmpty())) rows.push_back(row);
        row.cells.clear();
        row.line = line;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n') ++line;
                if (!(c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) field += c;
            }
        } else if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            ++line;
            endRecord();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || !row.cells.isEmpty()) endRecord();
    return rows;
}

}  // namespace

TableRead readTableFile(const QString& path) {
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return readXlsx(path);
    if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return {{},
                cannotRead(path, QStringLiteral("旧的 .xls 格式读不了，请在表格程序里另存为 .xlsx 或 CSV"))};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, cannotRead(path, file.errorString())};
    if (file.size() > qint64(kMaxPartSize)) return {{}, cannotRead(path, QStringLiteral("文件太大"))};
    return readCsv(file.readAll());
}

TableRead readXlsx(const QString& path) {
    Archive zip(path);
    if (!zip.isOpen()) return {{}, cannotRead(path, QStringLiteral("不是 xlsx 表格（%1）").arg(zip.error()))};
    const Workbook book = firstSheet(zip);
    const auto sheet = zip.part(book.sheetPath);
    if (!sheet)
        return {{}, cannotRead(path, zip.error().isEmpty() ? QStringLiteral("找不到工作表") : zip.error())};
    const QStringList strings =
        sharedStrings(zip.part(QStringLiteral("xl/sharedStrings.xml")).value_or(QByteArray()));
    const QVector<bool> dates = dateStyles(zip.part(QStringLiteral("xl/styles.xml")).value_or(QByteArray()));
    TableRead read;
    QString error;
    read.rows = sheetRows(*sheet, strings, dates, book.date1904, &error);
    if (!error.isEmpty()) return {{}, cannotRead(path, error)};
    return read;
}

QString decodeText(const QByteArray& bytes) {
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    // Qt reads GB18030 through the system's ICU; a build without it falls back to the UTF-8 reading.
    QStringDecoder gb("GB18030");
    return gb.isValid() ? gb(bytes) : text;
}

TableRead readCsv(const QByteArray& bytes) {
    const QString text = decodeText(bytes);
    const QString first = text.left(text.indexOf(u'\n'));
    const QChar separator = first.contains(u'\t') && !first.contains(u',') ? QChar(u'\t') : QChar(u',');
    return {splitRecords(text, separator), {}};
}

TableRead readPastedTable(const QString& text) {
    return {splitRecords(text, QChar(u'\t')), {}};
}

#include <QtTest>

#include <QStringEncoder>
#include <QTemporaryDir>

#include <zip.h>

#include "staff/table_file.h"

namespace {

// Each row as "line:cell|cell|…", trailing empty cells left off (a spreadsheet does not store them).
QStringList shown(const TableRead& read) {
    QStringList out;
    for (const TableRow& row : read.rows) {
        QStringList cells = row.cells;
        while (!cells.isEmpty() && cells.back().isEmpty()) cells.removeLast();
        out << QStringLiteral("%1:%2").arg(row.line).arg(cells.join(QLatin1Char('|')));
    }
    return out;
}

// Packs the parts under data/hand_xlsx into an xlsx with libzip, so that a test can hold forms a
// spreadsheet program may write but LibreOffice does not: inline strings, rich text with a phonetic
// guide, a sheet that is not the first part, cells and rows without references.
void writeZip(const QString& path, const QList<const char*>& parts) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    QList<QByteArray> kept;  // libzip reads the buffers when it closes the archive
    for (const char* name : parts) {
        QFile part(QStringLiteral(ROSTER_TABLES "/hand_xlsx/") + QString::fromLatin1(name));
        QVERIFY(part.open(QIODevice::ReadOnly));
        kept << part.readAll();
        zip_source_t* s = zip_source_buffer(z, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
        QVERIFY(s);
        QVERIFY(zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8) >= 0);
    }
    QCOMPARE(zip_close(z), 0);
}

}  // namespace

class TestTableFile : public QObject {
    Q_OBJECT
private slots:
    void readsWhatLibreOfficeWrote() {
        // 200 workers saved by LibreOffice Calc from CSV: numbers, dates, shared strings, empty cells.
        const TableRead read = readTableFile(QStringLiteral(ROSTER_TABLES "/roster_200.xlsx"));
        QCOMPARE(read.error, QString());
        QCOMPARE(read.rows.size(), 201);
        const QStringList rows = shown(read);
        QCOMPARE(rows[0], QStringLiteral("1:序号|姓名|工种|计费方式|单价|入职日期|备注"));
        QCOMPARE(rows[1], QStringLiteral("2:1|王伟|车工|计件|0.35|2024-01-01|夜班"));
        QCOMPARE(rows[2], QStringLiteral("3:2|李伟|裁剪|计天|180|2024-02-02"));
        // An unclassified worker: the empty cells keep the later ones in their columns.
        QCOMPARE(rows[5], QStringLiteral("6:5|陈伟||计件|0.35|2024-05-05"));
        QCOMPARE(rows[200], QStringLiteral("201:200|罗军||||2024-08-04"));
    }

    void readsOtherFormsOfTheSheet() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hand.xlsx"));
        writeZip(path, {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                        "xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/roster.xml"});
        const TableRead read = readXlsx(path);
        QCOMPARE(read.error, QString());
        // The first sheet by the workbook's order; rich runs joined without the phonetic guide; a text
        // kept as stored; a date style of the file's own and a built-in date-time; a quoted "d" is no
        // date; a cell without a reference follows the one before it; a row without a number too.
        QCOMPARE(shown(read),
                 (QStringList{QStringLiteral("1:姓名||工种"),
                              QStringLiteral("3: 张三 |2024-01-01|0.3|TRUE|x|2024-01-01 12:00:00"),
                              QStringLiteral("4:0.0015")}));
    }

    void refusesWhatIsNoWorkbook() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("roster.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("姓名,工种\n");
        file.close();
        const TableRead read = readTableFile(path);
        QVERIFY2(read.error.contains(QStringLiteral("不是 xlsx 表格")), qPrintable(read.error));
        QVERIFY(read.rows.isEmpty());
        QVERIFY(readTableFile(dir.filePath(QStringLiteral("missing.csv")))
                    .error.contains(QStringLiteral("无法读取")));
    }

    void readsCsv_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");
        const QStringList plain{QStringLiteral("1:姓名|工种"), QStringLiteral("2:张三|车工")};
        QTest::newRow("utf-8 with mark, CRLF")
            << QByteArray("\xEF\xBB\xBF") + QStringLiteral("姓名,工种\r\n张三,车工\r\n").toUtf8() << plain;
        QStringEncoder gb("GB18030");
        QVERIFY(gb.isValid());
        QTest::newRow("GB18030") << QByteArray(gb(QStringLiteral("姓名,工种\n张三,车工\n"))) << plain;
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QTest::newRow("utf-16 tab-separated")
            << QByteArray(utf16(QStringLiteral("姓名\t工种\n张三\t车工"))) << plain;
        // Quoted fields: a comma, a doubled quote, a line break; the next record keeps its own line number;
        // a blank line is no row; a missing last cell is empty.
        QTest::newRow("quoted")
            << QStringLiteral("姓名,工种,备注\n\"王,伟\",车工,\"说\"\"好\"\"\n第二行\"\n\n李娜,\n").toUtf8()
            << QStringList{QStringLiteral("1:姓名|工种|备注"),
                           QStringLiteral("2:王,伟|车工|说\"好\"\n第二行"), QStringLiteral("5:李娜")};
    }
    void readsCsv() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, rows);
        const TableRead read = readCsv(bytes);
        QCOMPARE(read.error, QString());
        QCOMPARE(shown(read), rows);
    }

    void readsAPastedTable() {
        // As a spreadsheet puts a block on the clipboard: tabs, a cell with a line break in quotes, an
        // empty middle cell, a line break after the last row.
        const TableRead read =
            readPastedTable(QStringLiteral("姓名\t工种\t单价\n张三\t\t12\n\"李\n四\"\t车工\t\n"));
        QCOMPARE(shown(read), (QStringList{QStringLiteral("1:姓名|工种|单价"), QStringLiteral("2:张三||12"),
                                           QStringLiteral("3:李\n四|车工")}));
    }
};

QTEST_GUILESS_MAIN(TestTableFile)
#include "test_table_file.moc"

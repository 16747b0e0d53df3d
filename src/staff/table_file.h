#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// A table as a spreadsheet shows it, read from an xlsx or CSV file or from text pasted out of a
// spreadsheet: rows of cell texts. Numbers come as the general number form (12.5, 80), dates as
// yyyy-mm-dd, empty cells as empty texts.
struct TableRow {
    int line = 0;  // the row's number as the spreadsheet or the text editor shows it (1 = first)
    QStringList cells;
};

struct TableRead {
    QVector<TableRow> rows;  // rows with no cell at all may be left out
    QString error;           // why nothing could be read, in words for the user; empty on success
};

// By the file's ending: .xlsx is read as a workbook (its first sheet), anything else as CSV.
TableRead readTableFile(const QString& path);

// The first sheet of an xlsx workbook.
TableRead readXlsx(const QString& path);

// CSV: comma-separated (tab-separated when the first line has tabs and no commas), fields in double
// quotes may hold separators, doubled quotes and line breaks. The bytes are decoded by decodeText.
TableRead readCsv(const QByteArray& bytes);

// A table copied out of a spreadsheet: tab-separated lines, quoted as CSV when a cell holds a tab,
// quote or line break.
TableRead readPastedTable(const QString& text);

// The text of a file whose encoding is not named: UTF-8 or UTF-16 by their byte-order mark, else
// UTF-8 when the bytes are valid UTF-8, else GB18030 (what Chinese spreadsheet programs save as CSV).
QString decodeText(const QByteArray& bytes);

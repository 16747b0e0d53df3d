#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

#include "daily/day_sheet.h"

class Database;

// The day being typed, kept in a small file beside the data file from the first committed row until the
// day is saved or dropped, so that a crash, a power cut or the end of the session costs no typed work.
// A payroll on a server has no file beside it: its draft lives in the user's data folder, under a name
// made from the server's address, so that it is offered back only for the same database.
class DayDraft {
public:
    struct Content {
        QDate day;
        // The values typed, by worker, with the file's rows of that day each was typed against.
        QVector<DaySheet::TypedLine> lines;
    };

    // For a file db.mdb the draft is db.mdb.draft beside it. While db cannot be written (a second copy of
    // the program opened it read-only, or its folder is read-only) the draft is left alone: a day that
    // cannot be saved keeps none, and the draft of the copy that writes is neither offered nor removed.
    explicit DayDraft(const Database& db);

    const QString& path() const { return path_; }
    // Writes the draft whole or not at all; a folder that cannot be written keeps no draft, and the
    // day can still be saved into the data file as before.
    void write(const Content& content) const;
    // The draft left by an earlier run, or nothing when there is none or it cannot be read.
    std::optional<Content> read() const;
    void remove() const;

private:
    const Database& db_;
    QString path_;
};

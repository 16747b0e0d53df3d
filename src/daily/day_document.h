#pragma once

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVector>

#include "daily/day_sheet.h"
#include "staff/price_list.h"

class Database;

// One day's wages being edited, as a document: it loads the day into its sheet, saves the lines the user
// changed with the check against other writers, copies another saved day and finds the one before. The
// sheet holds the lines and their rules; this holds the day and talks to the file. A worker's rows of
// the day are checked and written as a whole, so a worker with several lines a day fits the same save.
class DayDocument : public QObject {
    Q_OBJECT
public:
    explicit DayDocument(Database& db, QObject* parent = nullptr);

    DaySheet& sheet() { return sheet_; }
    const DaySheet& sheet() const { return sheet_; }
    // The loaded day, invalid before the first load.
    const QDate& day() const { return day_; }
    // The loaded day as yyyy-mm-dd: the date of every statement of the day and of new records.
    const QString& edDate() const { return edDate_; }
    bool isModified() const { return sheet_.isModified(); }
    // Whether the loaded day lies in a closed period (结账), as the file said at the load or at the last
    // refuseIfClosed(): it is shown and never changed. The save asks the file again under its lock.
    bool isClosed() const { return closedThrough_.isValid() && day_.isValid() && day_ <= closedThrough_; }
    const QDate& closedThrough() const { return closedThrough_; }
    // Reads the closing date again and throws the refusal of `refused` (what the user tried, "清空当天记录")
    // when the loaded day is closed. Throws DbError.
    void refuseIfClosed(const QString& refused);
    // The price list as loaded with the day, and an item's price on the loaded day.
    const PriceList& priceList() const { return priceList_; }
    Amount priceToday(int pid) const;
    // Reads the price list again (it was changed in its dialog); the day's lines keep their prices.
    void reloadPriceList();

    // Loads the day: the roster with each worker's latest method and price, the day's rows, the methods
    // the file knows. Throws DbError.
    void load(const QDate& day);

    // Writes the workers whose day the user changed, all in one transaction: a failure leaves the saved
    // day as it was and the day still modified. A worker whose rows of the day another writer changed
    // since they were typed, or whom another writer deleted, stops the whole save with a DbError naming
    // him. Returns false (and writes nothing) when the day holds no unsaved change. Throws DbError.
    bool save();

    // The changed lines that look far from the worker's usual, one text each ("乙 工作量 2100（平时约
    // 21）"): a workload or wage more than five times, or under a fifth of, his median over his last 30
    // saved days with that method; a monthly wage entered when one is saved for another day of the month.
    // Throws DbError.
    QStringList unusualLines() const;

    // The nearest saved day before the loaded one, or an invalid date.
    QDate previousSavedDay() const;
    // Fills these entries from `from`'s saved rows by the sheet's copying rule. Returns how many were
    // filled. Throws DbError.
    int copyDay(const QDate& from, const QVector<int>& entries);

    // The changed lines with the file's rows each was typed against, for a draft; and taking them back
    // into the loaded day, whose save then checks them against those rows.
    QVector<DaySheet::TypedLine> typedLines() const;
    void restoreLines(const QVector<DaySheet::TypedLine>& lines) { sheet_.restoreLines(lines); }

private:
    Database& db_;
    DaySheet sheet_;
    PriceList priceList_;
    QDate day_;
    QString edDate_;
    QDate closedThrough_;
};

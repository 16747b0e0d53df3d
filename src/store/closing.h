#pragma once

#include <QDate>
#include <QString>
#include <QVector>

class Database;

// Closing the books (结账): every day up to and including the closing date is settled and paid and can no
// longer change. The date is read inside each writing transaction, under the writers' lock, so a close
// holds for every connection at once: a save begun before it is refused whole.
namespace closing {

// The last closed day, or an invalid date while nothing is closed. Throws DbError.
QDate closedThrough(Database& db);

// The refusal of a change to a closed day: names the closing date, what was refused and what to do.
QString refusal(const QDate& closedThrough, const QString& refused);

// Throws the refusal when day lies on or before the closing date; refused says what ("保存当天记录").
// Meant inside the writing transaction. An invalid day (a stored date that is no date) passes.
void refuseIfClosed(Database& db, const QDate& day, const QString& refused);
void refuseIfClosed(Database& db, const QString& storedDay, const QString& refused);

// Closes every day up to and including through, and logs it. A date before the present closing date
// changes nothing: reopening is reopen()'s. Throws DbError.
void close(Database& db, const QDate& through);

// Opens the days from `from` on again, with the reason the user typed (required), and logs it. Throws
// InputError for an empty reason, DbError when nothing from that day on is closed.
void reopen(Database& db, const QDate& from, const QString& reason);

}  // namespace closing

/*
 * Keeps the closing date in the closing table and refuses changes to days up to it. close() moves
 * the date forward and reopen() moves it back; each reads the present date, replaces it, logs the
 * change and notes it in one transaction, so a failure undoes all of it. Other writers call
 * refuseIfClosed() inside their own transaction, where the exception also rolls back what they
 * wrote before it.
 */
#include "store/closing.h"

#include "core/errors.h"
#include "core/texts.h"
#include "store/change_log.h"
#include "store/database.h"

namespace closing {

namespace {

QDate dateOf(const QVariant& stored) {
    // A date on the server, ISO text on the file.
    return stored.typeId() == QMetaType::QDate ? stored.toDate() : texts::fromEdDate(stored.toString());
}

void setClosedThrough(Database& db, const QDate& through) {
    // The old row must go first: closedThrough() takes the maximum, so a later date left behind
    // would cancel a reopening.
    db.exec(QStringLiteral("DELETE FROM closing"));
    db.exec(QStringLiteral("INSERT INTO closing (closed_through) VALUES (?)"), {texts::edDate(through)});
}

QString dateText(const QDate& day) {
    return day.isValid() ? texts::edDate(day) : QString();
}

}  // namespace

QDate closedThrough(Database& db) {
    // On an empty table max() still returns one row, holding NULL, which ends up as an invalid
    // date.
    return dateOf(db.scalar(QStringLiteral("SELECT max(closed_through) FROM closing")));
}

QString refusal(const QDate& closedThrough, const QString& refused) {
    return QStringLiteral("已经结账到 %1（含当天），这一天的账不能再改：不能%2，数据没有改动。\n"
                          "更正请记在 %3 或以后的日期；确实要改已结账的日期，请先在结算页用“反结账”重新打开。")
        .arg(texts::shortDate(closedThrough), refused, texts::shortDate(closedThrough.addDays(1)));
}

void refuseIfClosed(Database& db, const QDate& day, const QString& refused) {
    if (!day.isValid()) return;
    const QDate through = closedThrough(db);
    // With the books closed through 31 May, 31 May is refused and 1 June passes.
    if (through.isValid() && day <= through) throw DbError(refusal(through, refused));
}

void refuseIfClosed(Database& db, const QString& storedDay, const QString& refused) {
    refuseIfClosed(db, texts::fromEdDate(storedDay), refused);
}

void close(Database& db, const QDate& through) {
    if (!through.isValid()) throw InputError(QStringLiteral("请选择结账日期。"));
    db.transaction([&] {
        const QDate now = closedThrough(db);
        if (now.isValid() && through <= now)
            throw DbError(QStringLiteral("已经结账到 %1，%2 已包含在内，不用再结账。")
                              .arg(texts::shortDate(now), texts::shortDate(through)));
        setClosedThrough(db, through);
        changelog::write(db, {changelog::kind::close, 0, through, QStringLiteral("结账日期"), dateText(now),
                              texts::edDate(through)});
        // Every page that shows a day or a period shows it closed from now on.
        db.note(RecordsChange{});
    });
}

void reopen(Database& db, const QDate& from, const QString& reason) {
    const QString why = reason.trimmed();
    if (why.isEmpty()) throw InputError(QStringLiteral("请填写反结账的原因，它会记入操作日志。"));
    if (!from.isValid()) throw InputError(QStringLiteral("请选择从哪一天起反结账。"));
    db.transaction([&] {
        const QDate now = closedThrough(db);
        if (!now.isValid() || from > now)
            throw DbError(QStringLiteral("%1 及以后没有结账的日期，不用反结账。").arg(texts::shortDate(from)));
        // The closing date is itself closed, so the new one is the day before: reopening from 10
        // May leaves 9 May as the last closed day.
        const QDate through = from.addDays(-1);
        setClosedThrough(db, through);
        changelog::write(db, {{changelog::kind::reopen, 0, from, QStringLiteral("结账日期"), texts::edDate(now),
                               texts::edDate(through)},
                              {changelog::kind::reopen, 0, from, QStringLiteral("原因"), {}, why}});
        // Without dates the change touches every period, so no page showing a reopened day is
        // passed over.
        db.note(RecordsChange{});
    });
}

}  // namespace closing

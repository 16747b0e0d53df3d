#include "bonus/reward_records.h"

#include <QHash>
#include <QStringList>

#include "store/database.h"
#include "store/dialect.h"
#include "core/texts.h"

namespace rewards {

namespace {

// An empty box gives a null text, which would be stored as NULL; the explanation is text, may be empty.
QString notNull(const QString& text) {
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Whose records the keys name and on which dates, read before they change.
RecordsChange recordsOf(Database& db, const QVector<int>& jkids) {
    Query q =
        db.query(QStringLiteral("SELECT id, jkdate FROM JK WHERE jkid IN (%1)").arg(db.dialect().idList()),
                 {jsonIdList(jkids)});
    std::optional<RecordsChange> change;
    while (q.next()) {
        const RecordsChange one = RecordsChange::of({q.integer(0)}, q.text(1));
        if (change)
            change->merge(one);
        else
            change = one;
    }
    return change.value_or(RecordsChange{});
}

}  // namespace

QVector<Record> loadRecords(Database& db, const QVector<Worker>& workers) {
    QVector<Record> records;
    if (workers.isEmpty()) return records;
    QHash<int, QString> names;
    QVector<int> ids;
    ids.reserve(workers.size());
    for (const Worker& w : workers) {
        names.insert(w.id, w.name);
        ids.push_back(w.id);
    }
    // The list shows the rows as the table holds them. For a few workers their index finds the rows
    // and they are sorted back into table order; for many, reading the table through in its own order
    // is quicker than that sort ("+" keeps the engine off the index).
    const QString filter = ids.size() > 32 ? QStringLiteral("+id") : QStringLiteral("id");
    Query q = db.query(
        QStringLiteral("SELECT jkid, id, money, jkdate, expn FROM JK WHERE %1 IN (%2) ORDER BY rowid")
            .arg(filter, db.dialect().idList()),
        {jsonIdList(ids)});
    while (q.next()) {
        Record r;
        r.jkid = q.integer(0);
        r.workerId = q.integer(1);
        r.workerName = names.value(r.workerId);
        if (!q.isNull(2)) r.money = q.number(2);
        r.date = q.text(3);
        r.explanation = q.text(4);
        records.push_back(std::move(r));
    }
    return records;
}

QVector<int> freeKeys(Database& db, int count) {
    QVector<int> keys;
    if (count <= 0) return keys;
    keys.reserve(count);
    // One walk over the keys in ascending order collects every gap up to the count, where asking for
    // the first gap once per record would read the whole key column each time.
    Query q = db.query(QStringLiteral("SELECT jkid FROM JK WHERE jkid >= 1 ORDER BY jkid"));
    int candidate = 1;
    while (keys.size() < count && q.next()) {
        const int used = q.integer(0);
        while (candidate < used && keys.size() < count) keys.push_back(candidate++);
        if (candidate == used) ++candidate;
    }
    while (keys.size() < count) keys.push_back(candidate++);
    return keys;
}

QVector<int> addRecords(Database& db, const QVector<int>& workerIds, Kind kind, double money,
                        const QString& date, const QString& explanation) {
    if (kind == Kind::Penalty && money > 0) money = -money;
    if (money == 0) money = 0;  // no "-0" on file
    QVector<int> keys;
    // A failure half-way would leave some workers with the record and others without, and adding again
    // would give the first ones two.
    db.transaction([&] {
        keys = freeKeys(db, int(workerIds.size()));
        Statement insert = db.prepare(
            QStringLiteral("INSERT INTO JK (jkid, id, money, jkdate, expn) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < workerIds.size(); ++i)
            insert.run({keys[i], workerIds[i], money, date, notNull(explanation)});
        db.note(RecordsChange::of(workerIds, date));
    });
    return keys;
}

namespace {

// The records of shown that the file no longer holds as shown, named for the message.
QStringList changedSinceShown(Database& db, const QVector<Record>& shown) {
    QStringList changed;
    for (const Record& r : shown) {
        Query q = db.query(QStringLiteral("SELECT id, money, jkdate, expn FROM JK WHERE jkid = ?"), {r.jkid});
        const bool same = q.next() && q.integer(0) == r.workerId && q.text(2) == r.date &&
                          q.text(3) == r.explanation &&
                          (q.isNull(1) ? !r.money : r.money && q.number(1) == *r.money);
        if (!same)
            changed << QStringLiteral("%1 %2 的%3")
                           .arg(r.workerName, texts::shortDate(texts::fromEdDate(r.date)),
                                r.isReward() ? QStringLiteral("奖励") : QStringLiteral("扣罚"));
    }
    return changed;
}

}  // namespace

void editRecord(Database& db, const Record& shown, double money, const QString& explanation) {
    if (money == 0) money = 0;
    db.transaction([&] {
        if (const QStringList changed = changedSinceShown(db, {shown}); !changed.isEmpty())
            throw changedElsewhere(QStringLiteral("奖罚记录"), changed);
        const RecordsChange change = recordsOf(db, {shown.jkid});
        db.exec(QStringLiteral("UPDATE JK SET money = ?, expn = ? WHERE jkid = ?"),
                {money, notNull(explanation), shown.jkid});
        if (!change.workers.isEmpty()) db.note(change);
    });
}

void deleteRecords(Database& db, const QVector<Record>& shown) {
    if (shown.isEmpty()) return;
    QVector<int> jkids;
    for (const Record& r : shown) jkids.push_back(r.jkid);
    db.transaction([&] {
        if (const QStringList changed = changedSinceShown(db, shown); !changed.isEmpty())
            throw changedElsewhere(QStringLiteral("奖罚记录"), changed);
        const RecordsChange change = recordsOf(db, jkids);
        db.exec(QStringLiteral("DELETE FROM JK WHERE jkid IN (%1)").arg(db.dialect().idList()),
                {jsonIdList(jkids)});
        if (!change.workers.isEmpty()) db.note(change);
    });
}

}  // namespace rewards

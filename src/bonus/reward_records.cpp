/*
 * Reads and writes reward, penalty and advance records and the reasons they can name. Rewards and
 * penalties share the JK table and are linked to a reason through jk_reason; advances sit in their
 * own table, and tableOf supplies the names that let one statement text serve both. Each writing
 * function makes its database checks, row changes, change log entries and db.note call inside one
 * transaction, so a throw on the way undoes the lot. Edits and deletions take records as
 * loadRecords returned them, because those values are compared with the file.
 */
#include "bonus/reward_records.h"

#include <QHash>
#include <QStringList>

#include <cmath>

#include "store/change_log.h"
#include "store/closing.h"
#include "store/database.h"
#include "store/dialect.h"
#include "core/texts.h"

namespace rewards {

namespace {

// An empty box gives a null text, which would be stored as NULL; the explanation is text, may be empty.
QString notNull(const QString& text) {
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Where a record lives: rewards and penalties in JK, advances in their own table.
struct Table {
    QString name, key, date;
};

// Table and column names cannot be bound as SQL parameters, so they are put into the statement
// text from these two constant sets; the values themselves are bound.
const Table& tableOf(bool advance) {
    static const Table jk{QStringLiteral("JK"), QStringLiteral("jkid"), QStringLiteral("jkdate")};
    static const Table advances{QStringLiteral("advance"), QStringLiteral("adid"), QStringLiteral("addate")};
    return advance ? advances : jk;
}

// What a record is called in a refusal and in the change log.
QString kindName(bool advance, const std::optional<double>& money) {
    if (advance) return QStringLiteral("借支");
    // A missing amount and 0 both count as a penalty, the same split Record::isReward makes.
    return money && *money > 0 ? QStringLiteral("奖励") : QStringLiteral("扣罚");
}

// A record's values as the change log keeps them.
QString recordText(const std::optional<double>& money, const QString& explanation, const QString& reason) {
    // Both values go in with one arg call: a "%1" typed in the explanation is then left as text,
    // where a second chained arg would replace it.
    QString out = QStringLiteral("金额 %1；说明 %2").arg(changelog::valueText(money), explanation);
    if (!reason.isEmpty()) out += QStringLiteral("；原因 %1").arg(reason);
    return out;
}

QString reasonName(Database& db, int reasonId) {
    // Ids from 0 down mean no reason and give an empty name, which recordText then leaves out.
    if (reasonId <= 0) return {};
    return db.scalar(QStringLiteral("SELECT name FROM reason WHERE rid = ?"), {reasonId}).toString();
}

// Refuses a change to a record dated in a closed period, naming the record.
void refuseIfClosed(Database& db, const QString& date, const QString& what) {
    closing::refuseIfClosed(db, date,
                            QStringLiteral("改动 %1 的%2").arg(texts::shortDate(texts::fromEdDate(date)), what));
}

// Whose records the keys name and on which dates, read before they change.
RecordsChange recordsOf(Database& db, const QVector<int>& jkids, bool advance = false) {
    // Has to run before the rows are deleted, since it finds workers and dates by reading those
    // rows. Each row gives a change of its own, and these are merged into one.
    const Table& t = tableOf(advance);
    Query q = db.query(QStringLiteral("SELECT id, %1 FROM %2 WHERE %3 IN (%4)")
                           .arg(t.date, t.name, t.key, db.dialect().idList()),
                       {jsonIdList(jkids)});
    std::optional<RecordsChange> change;
    while (q.next()) {
        const RecordsChange one = RecordsChange::of({q.integer(0)}, q.text(1));
        if (change)
            change->merge(one);
        else
            change = one;
    }
    // Keys that match no row give an empty change. saveReasons notes such an empty change when
    // lists everywhere are affected, so callers test workers before they pass this one on.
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
        // If a worker is passed twice, the later name wins; his records still come once, because a
        // repeated id in an IN list does not repeat rows.
        names.insert(w.id, w.name);
        ids.push_back(w.id);
    }
    // The list shows the rows as the table holds them. For a few workers their index finds the rows
    // and they are sorted back into table order; for many, reading the table through in its own order
    // is quicker than that sort ("+" keeps the engine off the index).
    const QString filter = ids.size() > 32 ? QStringLiteral("+JK.id") : QStringLiteral("JK.id");
    // The LEFT JOINs keep records that name no reason: their rid comes out as 0 and their reason
    // name as NULL. An inner join would drop them from the list.
    Query q = db.query(QStringLiteral("SELECT JK.jkid, JK.id, JK.money, JK.jkdate, JK.expn,"
                                      " coalesce(reason.rid, 0), reason.name FROM JK"
                                      " LEFT JOIN jk_reason ON jk_reason.jkid = JK.jkid"
                                      " LEFT JOIN reason ON reason.rid = jk_reason.rid"
                                      " WHERE %1 IN (%2) ORDER BY JK.rowid")
                           .arg(filter, db.dialect().idList()),
                       {jsonIdList(ids)});
    // Both queries deliver key, worker, amount, date and explanation as columns 0 to 4, in that
    // order, so one reader serves both. Columns 5 and 6 exist in the JK query alone, hence the
    // test on advance. A change to either column list has to be matched here.
    auto read = [&](Query& rows, bool advance) {
        while (rows.next()) {
            Record r;
            r.jkid = rows.integer(0);
            r.workerId = rows.integer(1);
            r.workerName = names.value(r.workerId);
            // A NULL amount stays unset instead of becoming 0, which changedSinceShown relies on
            // to tell the two apart.
            if (!rows.isNull(2)) r.money = rows.number(2);
            r.date = rows.text(3);
            r.explanation = rows.text(4);
            r.advance = advance;
            if (!advance) {
                r.reasonId = rows.integer(5);
                r.reasonName = rows.text(6);
            }
            records.push_back(std::move(r));
        }
    };
    read(q, false);
    Query a = db.query(QStringLiteral("SELECT adid, id, money, addate, expn FROM advance WHERE id IN (%1)"
                                      " ORDER BY rowid")
                           .arg(db.dialect().idList()),
                       {jsonIdList(ids)});
    // Read second so that the advances follow all rewards and penalties in the result.
    read(a, true);
    return records;
}

QVector<int> freeKeys(Database& db, int count) {
    QVector<int> keys;
    if (count <= 0) return keys;
    keys.reserve(count);
    // One walk over the keys in ascending order collects every gap up to the count, where asking for
    // the first gap once per record would read the whole key column each time.
    Query q = db.query(QStringLiteral("SELECT jkid FROM JK WHERE jkid >= 1 ORDER BY jkid"));
    // candidate is the smallest key not yet ruled out or handed out. With keys 1, 2 and 5 in use
    // and count 3, rows 1 and 2 move it to 3; row 5 yields 3 and 4 and moves it to 6; the rows
    // then end and the last loop adds 6, giving 3, 4, 6.
    int candidate = 1;
    // The size is tested before next(), so the walk stops as soon as enough gaps are found and
    // does not read the remaining keys.
    while (keys.size() < count && q.next()) {
        const int used = q.integer(0);
        while (candidate < used && keys.size() < count) keys.push_back(candidate++);
        if (candidate == used) ++candidate;
    }
    while (keys.size() < count) keys.push_back(candidate++);
    return keys;
}

namespace {

// The reason a record is to name, or a refusal when another window deleted it meanwhile.
void checkReason(Database& db, int reasonId) {
    if (reasonId > 0 && db.scalar(QStringLiteral("SELECT 1 FROM reason WHERE rid = ?"), {reasonId}).isNull())
        throw DbError(QStringLiteral("所选的原因已被删除（可能在另一个窗口中），请重新选择原因。"));
}

void setReason(Database& db, int jkid, int reasonId) {
    // Removing the old link first keeps at most one reason per record, and loadRecords would list
    // a record twice if it had two. With reasonId 0 the record simply ends up without a link.
    db.exec(QStringLiteral("DELETE FROM jk_reason WHERE jkid = ?"), {jkid});
    if (reasonId > 0) db.exec(QStringLiteral("INSERT INTO jk_reason (jkid, rid) VALUES (?, ?)"), {jkid, reasonId});
}

}  // namespace

QVector<int> addRecords(Database& db, const QVector<int>& workerIds, Kind kind, double money,
                        const QString& date, const QString& explanation, int reasonId) {
    // A penalty typed as 50 is stored as -50, and one typed as -50 stays as it is.
    if (kind == Kind::Penalty && money > 0) money = -money;
    if (kind == Kind::Advance) {
        if (money == 0) throw InputError(QStringLiteral("借支金额不能为 0，请输入借支的金额。"));
        money = std::abs(money);
        // jk_reason is keyed by JK keys. An advance's key may equal the key of some reward, so a
        // link written for an advance would attach the reason to that other record.
        reasonId = 0;
    }
    if (money == 0) money = 0;  // no "-0" on file
    QVector<int> keys;
    // A failure half-way would leave some workers with the record and others without, and adding again
    // would give the first ones two.
    db.transaction([&] {
        const QString what = kind == Kind::Advance ? QStringLiteral("借支")
                             : kind == Kind::Reward ? QStringLiteral("奖励")
                                                    : QStringLiteral("扣罚");
        closing::refuseIfClosed(db, date,
                                QStringLiteral("在 %1 添加%2").arg(texts::shortDate(texts::fromEdDate(date)), what));
        if (kind == Kind::Advance) {
            keys.clear();
            // Advances continue after the highest key and leave gaps unused: with 7 as the
            // highest, three workers get 8, 9 and 10. An empty table starts at 1. Rewards and
            // penalties fill gaps through freeKeys instead.
            int key = db.scalar(QStringLiteral("SELECT coalesce(max(adid), 0) FROM advance")).toInt();
            for (int i = 0; i < workerIds.size(); ++i) keys.push_back(++key);
        } else {
            checkReason(db, reasonId);
            keys = freeKeys(db, int(workerIds.size()));
        }
        const Table& t = tableOf(kind == Kind::Advance);
        Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2, id, money, %3, expn) VALUES (?, ?, ?, ?, ?)")
                                          .arg(t.name, t.key, t.date));
        QVector<changelog::Entry> logged;
        const QString added = recordText(money, notNull(explanation), reasonName(db, reasonId));
        for (int i = 0; i < workerIds.size(); ++i) {
            // keys and workerIds run in parallel, so the returned keys[i] belongs to workerIds[i].
            insert.run({keys[i], workerIds[i], money, date, notNull(explanation)});
            if (reasonId > 0) setReason(db, keys[i], reasonId);
            logged.push_back(
                {changelog::kind::record, workerIds[i], texts::fromEdDate(date), what, {}, added});
        }
        // Written in the same transaction as the records, so the log never keeps an addition that
        // was rolled back.
        changelog::write(db, logged);
        db.note(RecordsChange::of(workerIds, date));
    });
    return keys;
}

namespace {

// The records of shown that the file no longer holds as shown, named for the message.
QStringList changedSinceShown(Database& db, const QVector<Record>& shown) {
    QStringList changed;
    for (const Record& r : shown) {
        const Table& t = tableOf(r.advance);
        Query q = db.query(
            QStringLiteral("SELECT id, money, %1, expn FROM %2 WHERE %3 = ?").arg(t.date, t.name, t.key), {r.jkid});
        // A row that is gone fails at next(), and the comparisons after it are then not evaluated.
        // Amounts match when both are missing or both are present and equal; the exact comparison
        // of doubles works because the shown value was read from the same column, without any
        // arithmetic in between.
        const bool same = q.next() && q.integer(0) == r.workerId && q.text(2) == r.date &&
                          q.text(3) == r.explanation &&
                          (q.isNull(1) ? !r.money : r.money && q.number(1) == *r.money);
        if (!same)
            changed << QStringLiteral("%1 %2 的%3")
                           .arg(r.workerName, texts::shortDate(texts::fromEdDate(r.date)),
                                r.advance     ? QStringLiteral("借支")
                                : r.isReward() ? QStringLiteral("奖励")
                                               : QStringLiteral("扣罚"));
    }
    return changed;
}

}  // namespace

void editRecord(Database& db, const Record& shown, double money, const QString& explanation,
                std::optional<int> reasonId) {
    if (money == 0) money = 0;
    db.transaction([&] {
        // Comes before the closed-period check, because that check uses the shown date and kind,
        // which are worth testing only once they are known to match the file.
        if (const QStringList changed = changedSinceShown(db, {shown}); !changed.isEmpty())
            throw changedElsewhere(QStringLiteral("奖罚记录"), changed);
        refuseIfClosed(db, shown.date, kindName(shown.advance, shown.money));
        const Table& t = tableOf(shown.advance);
        const RecordsChange change = recordsOf(db, {shown.jkid}, shown.advance);
        // Neither worker nor date is in the SET list, so the change read just above still
        // describes the record after the update.
        db.exec(QStringLiteral("UPDATE %1 SET money = ?, expn = ? WHERE %2 = ?").arg(t.name, t.key),
                {money, notNull(explanation), shown.jkid});
        // No value leaves the existing link alone, 0 removes it, and a positive id replaces it
        // once checkReason has found that reason.
        if (reasonId && !shown.advance) {
            checkReason(db, *reasonId);
            setReason(db, shown.jkid, *reasonId);
        }
        const QString newReason = reasonId ? reasonName(db, *reasonId) : shown.reasonName;
        // The entry is named after the old amount: a penalty of -20 edited to 20 is logged as a
        // penalty, with both amounts in its texts, although the list shows it as a reward from
        // then on.
        changelog::write(db, {changelog::kind::record, shown.workerId, texts::fromEdDate(shown.date),
                              kindName(shown.advance, shown.money),
                              recordText(shown.money, shown.explanation, shown.reasonName),
                              recordText(money, notNull(explanation), newReason)});
        if (!change.workers.isEmpty()) db.note(change);
    });
}

void deleteRecords(Database& db, const QVector<Record>& shown) {
    if (shown.isEmpty()) return;
    QVector<int> jkids, adids;
    // For an advance, jkid holds the key in the advance table. The same number can exist in both
    // tables, so the keys are kept apart and each set goes to its own DELETE.
    for (const Record& r : shown) (r.advance ? adids : jkids).push_back(r.jkid);
    db.transaction([&] {
        if (const QStringList changed = changedSinceShown(db, shown); !changed.isEmpty())
            throw changedElsewhere(QStringLiteral("奖罚记录"), changed);
        QVector<changelog::Entry> logged;
        for (const Record& r : shown) {
            // Checked for the whole selection before the first DELETE: a single record in a closed
            // period refuses them all.
            refuseIfClosed(db, r.date, kindName(r.advance, r.money));
            logged.push_back({changelog::kind::record, r.workerId, texts::fromEdDate(r.date),
                              kindName(r.advance, r.money), recordText(r.money, r.explanation, r.reasonName), {}});
        }
        changelog::write(db, logged);
        std::optional<RecordsChange> change;
        for (bool advance : {false, true}) {
            const QVector<int>& keys = advance ? adids : jkids;
            if (keys.isEmpty()) continue;
            const Table& t = tableOf(advance);
            // Has to precede the DELETE below, after which the rows could no longer tell their
            // workers and dates.
            const RecordsChange one = recordsOf(db, keys, advance);
            if (change)
                change->merge(one);
            else
                change = one;
            db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)").arg(t.name, t.key, db.dialect().idList()),
                    {jsonIdList(keys)});
            // A reward's key is handed out again: the next record must not inherit its reason.
            if (!advance)
                db.exec(QStringLiteral("DELETE FROM jk_reason WHERE jkid IN (%1)").arg(db.dialect().idList()),
                        {jsonIdList(keys)});
        }
        // One note covers both tables, so deleting a reward and an advance together is reported as
        // a single change.
        if (change && !change->workers.isEmpty()) db.note(*change);
    });
}

QVector<Reason> loadReasons(Database& db) {
    QVector<Reason> out;
    Query q = db.query(QStringLiteral("SELECT rid, name, money FROM reason ORDER BY rowid"));
    while (q.next()) {
        Reason r{q.integer(0), q.text(1), std::nullopt};
        // A reason without a usual amount keeps it unset, so that it differs from a usual amount
        // of 0.
        if (!q.isNull(2)) r.money = q.number(2);
        out.push_back(r);
    }
    return out;
}

void saveReasons(Database& db, const QVector<Reason>& reasons) {
    QStringList names;
    for (const Reason& r : reasons) {
        // Names are compared trimmed, as they are stored: "A" and " A " count as a repeat. The
        // comparison is case-sensitive, so "A" and "a" can both be kept.
        const QString name = r.name.trimmed();
        if (name.isEmpty()) throw DbError(QStringLiteral("原因的名称不能为空。"));
        if (names.contains(name)) throw DbError(QStringLiteral("原因“%1”重复了，每个原因只能有一个。").arg(name));
        names << name;
    }
    db.transaction([&] {
        QVector<int> kept;
        for (const Reason& r : reasons)
            if (r.id > 0) kept.push_back(r.id);
        // Read whole before asking further: one connection runs one statement at a time.
        QVector<std::pair<int, QString>> storedReasons;
        QHash<int, QString> storedText;  // as the change log shows a reason
        auto reasonText = [](const QString& name, const std::optional<double>& money) {
            return money ? QStringLiteral("%1（%2）").arg(name, changelog::valueText(money)) : name;
        };
        {
            // The enclosing block ends this query before the counts below are asked for on the
            // same connection.
            Query q = db.query(QStringLiteral("SELECT rid, name, money FROM reason ORDER BY rowid"));
            while (q.next()) {
                storedReasons.push_back({q.integer(0), q.text(1)});
                storedText.insert(q.integer(0), reasonText(q.text(1), q.isNull(2) ? std::nullopt
                                                                                  : std::optional(q.number(2))));
            }
        }
        QVector<changelog::Entry> logged;
        QVector<int> gone;
        for (const auto& [id, storedName] : storedReasons) {
            // A stored reason whose id is not in the edited list counts as deleted by the user.
            if (kept.contains(id)) continue;
            const int used =
                db.scalar(QStringLiteral("SELECT count(*) FROM jk_reason WHERE rid = ?"), {id}).toInt();
            if (used > 0)
                throw DbError(QStringLiteral("原因“%1”已用于 %2 条奖罚记录，不能删除。可以改名，或先修改这些记录的原因。")
                                  .arg(storedName)
                                  .arg(used));
            // Collected first and deleted after the loop, so a later reason that is still in use
            // refuses the save before any row has gone.
            gone.push_back(id);
            logged.push_back({changelog::kind::reason, 0, {}, QStringLiteral("原因"), storedText.value(id), {}});
        }
        if (!gone.isEmpty())
            db.exec(QStringLiteral("DELETE FROM reason WHERE rid IN (%1)").arg(db.dialect().idList()),
                    {jsonIdList(gone)});
        // Read after the deletion, so the highest id can be given again: with 1, 2 and 3 stored
        // and 3 removed, the next new reason gets 3. No record can pick it up by accident, as a
        // reason still linked in jk_reason was refused above.
        int key = db.scalar(QStringLiteral("SELECT coalesce(max(rid), 0) FROM reason")).toInt();
        for (const Reason& r : reasons) {
            const QVariant money = r.money ? QVariant(*r.money) : QVariant();
            const QString now = reasonText(r.name.trimmed(), r.money);
            const QString before = r.id > 0 ? storedText.value(r.id) : QString();
            // A new reason has an empty text before and is therefore logged as an addition. A
            // reason whose name and amount read the same as before is updated below but leaves no
            // entry.
            if (now != before) logged.push_back({changelog::kind::reason, 0, {}, QStringLiteral("原因"), before, now});
            if (r.id > 0)
                db.exec(QStringLiteral("UPDATE reason SET name = ?, money = ? WHERE rid = ?"),
                        {r.name.trimmed(), money, r.id});
            else
                db.exec(QStringLiteral("INSERT INTO reason (rid, name, money) VALUES (?, ?, ?)"),
                        {++key, r.name.trimmed(), money});
        }
        changelog::write(db, logged);
        // Renamed reasons show in every list of records and in any period's totals.
        db.note(RecordsChange{});
    });
}

}  // namespace rewards

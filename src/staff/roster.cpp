/*
 * Reads the current workers with their job types, sums up what the database holds of given
 * workers, and deletes workers. A deletion ends in one of two ways: holdingsOf finds nothing and
 * the worker's row goes, or it finds records and the worker is entered in worker_left, which
 * loadRoster leaves out. deleteWorkers makes its checks before its first write and gathers the
 * names, so a refusal lists all the workers it concerns.
 */
#include "staff/roster.h"

#include "core/clock.h"
#include "store/change_log.h"
#include "store/closing.h"
#include "store/database.h"
#include "core/texts.h"

int Roster::groupOf(const RosterEntry& worker) const {
    for (int i = 0; i < jobTypes.size(); ++i)
        if (jobTypes[i].id == worker.classId) return i;
    return int(jobTypes.size());
}

Roster loadRoster(Database& db) {
    Roster r;
    {
        Query q = db.query(QStringLiteral("SELECT class_id, class_name FROM worker_class ORDER BY rowid"));
        while (q.next()) r.jobTypes.push_back({q.integer(0), q.text(1)});
    }
    // The left join keeps workers without a job type, whose class_name then comes back null.
    Query q = db.query(
        QStringLiteral("SELECT worker.id, name_worker, class_worker, class_name FROM worker"
                       " LEFT JOIN worker_class ON worker.class_worker = worker_class.class_id"
                       " WHERE worker.id NOT IN (SELECT id FROM worker_left) ORDER BY worker.rowid"));
    while (q.next()) r.workers.push_back({q.integer(0), q.text(1), q.integer(2), q.text(3)});
    return r;
}

// Adds up over all the ids, so an id given twice counts twice. No ids give an empty result.
WorkerHoldings holdingsOf(Database& db, const QVector<int>& ids) {
    WorkerHoldings h;
    for (int id : ids) {
        // Each through the per-worker indexes: a few lookups whatever the years.
        Query wages = db.query(
            QStringLiteral("SELECT count(*), coalesce(sum(salary_day), 0) FROM salary WHERE id = ?"), {id});
        if (wages.next()) {
            h.wageDays += wages.integer(0);
            h.wageTotal += wages.number(1);
        }
        h.records += db.scalar(QStringLiteral("SELECT count(*) FROM JK WHERE id = ?"), {id}).toInt();
        h.advances += db.scalar(QStringLiteral("SELECT count(*) FROM advance WHERE id = ?"), {id}).toInt();
    }
    return h;
}

namespace {

// Whether the worker has a wage, reward, penalty or advance row dated on or before the day.
bool hasRowsThrough(Database& db, int id, const QDate& through) {
    // The query returns a single 1 when one of the tables has such a row and no row otherwise, so
    // a null scalar means there is none. A row dated on the last closed day itself counts.
    const QString last = texts::edDate(through);
    // Through the per-worker indexes, each a lookup of his first row.
    return !db.scalar(QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM salary WHERE id = ? AND day <= ?)"
                                     " OR EXISTS (SELECT 1 FROM JK WHERE id = ? AND jkdate <= ?)"
                                     " OR EXISTS (SELECT 1 FROM advance WHERE id = ? AND addate <= ?)"),
                      {id, last, id, last, id, last})
                .isNull();
}

}  // namespace

QString deleteQuestion(int workerCount, const WorkerHoldings& holdings) {
    if (holdings.isEmpty()) return QStringLiteral("删除员工是不可复原的，是否继续？");
    const QString who =
        workerCount == 1 ? QStringLiteral("该员工") : QStringLiteral("选中的 %1 名员工").arg(workerCount);
    // Left empty when there are no advances, so the sentence reads on without naming them.
    const QString advances =
        holdings.advances > 0 ? QStringLiteral("、%1 条借支记录").arg(holdings.advances) : QString();
    // Each arg fills the lowest number still open, so the calls must keep the order of %1 to %5.
    return QStringLiteral(
               "%1在数据中有 %2 天工资记录（合计 ¥%3）和 %4 条奖罚记录%5。\n"
               "删除后不再出现在员工列表和当天录入中；这些记录保留，"
               "仍计入所在时期的结算、工资表和个人明细表。是否继续？")
        .arg(who)
        .arg(holdings.wageDays)
        .arg(texts::money(holdings.wageTotal))
        .arg(holdings.records)
        .arg(advances);
}

void deleteWorkers(Database& db, const QVector<ShownWorker>& shown) {
    db.transaction([&] {
        QStringList changed;
        for (const ShownWorker& w : shown)
            if (!isAsShown(db, w)) changed << w.name;
        if (!changed.isEmpty()) throw changedElsewhere(QStringLiteral("员工"), changed);
        // A worker with rows in a closed period stays: the paid sheets name him as they were paid.
        if (const QDate through = closing::closedThrough(db); through.isValid()) {
            QStringList paid;
            for (const ShownWorker& w : shown)
                if (hasRowsThrough(db, w.id, through)) paid << w.name;
            if (!paid.isEmpty())
                throw DbError(closing::refusal(
                    through, QStringLiteral("删除在已结账期间有工资或奖罚记录的员工：%1").arg(paid.join(QStringLiteral("、")))));
        }
        QVector<changelog::Entry> logged;
        for (const ShownWorker& w : shown) {
            // Asked here, inside the transaction, and not taken from figures read earlier for the
            // question, so a record added meanwhile still keeps the worker.
            if (holdingsOf(db, {w.id}).isEmpty()) {
                db.exec(QStringLiteral("DELETE FROM worker WHERE id = ?"), {w.id});
                logged.push_back({changelog::kind::worker, w.id, {}, QStringLiteral("删除员工"), w.name, {}});
            } else {
                logged.push_back(
                    {changelog::kind::worker, w.id, {}, QStringLiteral("删除员工"), w.name, QStringLiteral("离职，记录保留")});
                // The worker row itself stays, so the name and job type can still be found for the
                // old records. A worker already marked keeps the first leaving day.
                db.exec(QStringLiteral(
                            "INSERT INTO worker_left (id, left_day) VALUES (?, ?) ON CONFLICT DO NOTHING"),
                        {w.id, texts::edDate(AppClock::today())});
            }
        }
        changelog::write(db, logged);
        QVector<int> ids;
        for (const ShownWorker& w : shown) ids.push_back(w.id);
        db.note(RosterChange{ascendingIds(ids)});
    });
}

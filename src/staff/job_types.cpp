/*
 * Loads the job types, checks an edited list of them and writes it back. checkJobTypes and
 * freeJobTypeIds judge the rows alone, while saveJobTypes reads the stored table again inside its
 * transaction and so can notice what has changed there since. Its steps depend on their order:
 * compare with the shown names, choose ids, delete, then update and insert, and finally log and
 * note the change.
 */
#include "staff/job_types.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "store/change_log.h"
#include "store/database.h"

QVector<JobTypeRow> loadJobTypes(Database& db) {
    QVector<JobTypeRow> rows;
    Query q = db.query(QStringLiteral("SELECT class_id, class_name FROM worker_class ORDER BY rowid"));
    while (q.next()) rows.push_back({q.integer(0), q.text(1)});
    return rows;
}

QString JobTypeFault::message() const {
    switch (kind) {
        case EmptyName:
            return QStringLiteral("不要留空行");
        case RepeatedName:
            return QStringLiteral("名称重复");
        case Full:
            return jobTypesFullMessage();
        case None:
            break;
    }
    return {};
}

QString jobTypesFullMessage() {
    return QStringLiteral("工种最多%1个，不能再增加").arg(kMaxJobTypeId);
}

// Each row is tested for emptiness and then against all later ones before the next is looked at:
// for A, empty, A the repetition at index 2 is reported, not the empty name at index 1. The limit
// is tested last.
JobTypeFault checkJobTypes(const QVector<JobTypeRow>& rows) {
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].name.isEmpty()) return {JobTypeFault::EmptyName, i};
        for (int j = i + 1; j < rows.size(); ++j)
            if (rows[j].name == rows[i].name) return {JobTypeFault::RepeatedName, j};
    }
    if (freeJobTypeIds(rows) < 0) return {JobTypeFault::Full, int(rows.size()) - 1};
    return {};
}

// A new row counts because it will need an id; a stored id outside the range takes no place in it.
// The result turns negative when too many are asked for: 998 ids in range and 3 new rows give 1000
// - 1001 = -1.
int freeJobTypeIds(const QVector<JobTypeRow>& rows) {
    int used = 0;
    for (const JobTypeRow& r : rows)
        if (r.id == 0 || (r.id >= 1 && r.id <= kMaxJobTypeId)) ++used;
    return kMaxJobTypeId - used;
}

QVector<int> saveJobTypes(Database& db, const QVector<JobTypeRow>& rows, const QVector<int>& removed,
                          const QVector<JobTypeRow>& shown) {
    QHash<int, QString> shownName;
    for (const JobTypeRow& r : shown) shownName.insert(r.id, r.name);
    auto unchanged = [&](const JobTypeRow& r) {
        return !shown.isEmpty() && shownName.contains(r.id) && shownName.value(r.id) == r.name;
    };
    QVector<int> given;
    db.transaction([&] {
        given.clear();  // a transaction run again after a conflict starts over
        if (!shown.isEmpty()) {
            QHash<int, QString> stored;
            Query q = db.query(QStringLiteral("SELECT class_id, class_name FROM worker_class"));
            while (q.next()) stored.insert(q.integer(0), q.text(1));
            QStringList changed;
            // Changed names are collected before anything is thrown, so changedElsewhere gets the
            // full list.
            auto check = [&](int id) {
                if (!stored.contains(id) || stored.value(id) != shownName.value(id))
                    changed << shownName.value(id);
            };
            for (int id : removed) check(id);
            // A row whose name was left alone is not checked, so a rename of it elsewhere does not
            // block this save.
            for (const JobTypeRow& r : rows)
                if (r.id != 0 && !unchanged(r)) check(r.id);
            if (!changed.isEmpty()) throw changedElsewhere(QStringLiteral("工种"), changed);
        }
        // The ids are handed out before the first write, so running out refuses the whole pass
        // instead of leaving it half done.
        QSet<int> taken;
        {
            Query q = db.query(QStringLiteral("SELECT class_id FROM worker_class"));
            while (q.next()) taken.insert(q.integer(0));
        }
        for (int id : removed) taken.remove(id);
        // The candidate only moves forward: with 1, 2 and 4 taken, 2 removed and two new rows, the
        // first gets 2 and the second 3.
        int candidate = 1;
        for (const JobTypeRow& r : rows) {
            if (r.id != 0) continue;
            while (taken.contains(candidate)) ++candidate;
            if (candidate > kMaxJobTypeId) throw DbError(jobTypesFullMessage());
            taken.insert(candidate);
            given.push_back(candidate);
        }

        RosterChange change{{}, true};
        QVector<changelog::Entry> logged;
        for (int id : removed) {
            logged.push_back({changelog::kind::jobType, 0, {}, QStringLiteral("删除工种"),
                              db.scalar(QStringLiteral("SELECT class_name FROM worker_class WHERE class_id=%1")
                                            .arg(id))
                                  .toString(),
                              {}});
            {
                // The workers are looked up before the update below sets class_worker to 0, after
                // which this query would miss them.
                Query q = db.query(QStringLiteral("SELECT id FROM worker WHERE class_worker=%1").arg(id));
                while (q.next()) change.workers.push_back(q.integer(0));
            }
            db.exec(QStringLiteral("DELETE FROM worker_class WHERE class_id=%1").arg(id));
            // The workers go to "unclassified" before the id can be given to a new job type below.
            db.exec(QStringLiteral("UPDATE worker SET class_worker=0 WHERE class_worker=%1").arg(id));
        }
        // Walks given in step with the new rows, which this loop meets in the same order as the
        // loop that chose the ids.
        int next = 0;
        for (const JobTypeRow& r : rows) {
            if (r.id != 0) {
                // A name left as shown is not written again, so it cannot undo another window's rename.
                if (unchanged(r)) continue;
                logged.push_back({changelog::kind::jobType, 0, {}, QStringLiteral("工种名称"),
                                  db.scalar(QStringLiteral("SELECT class_name FROM worker_class WHERE class_id=%1")
                                                .arg(r.id))
                                      .toString(),
                                  r.name});
                db.exec(QStringLiteral("UPDATE worker_class SET class_name=? WHERE class_id=%1").arg(r.id),
                        {r.name});
            } else {
                logged.push_back({changelog::kind::jobType, 0, {}, QStringLiteral("添加工种"), {}, r.name});
                db.exec(QStringLiteral("INSERT INTO worker_class (class_id, class_name) VALUES (%1, ?)")
                            .arg(given[next++]),
                        {r.name});
            }
        }
        // Logged inside the transaction, so the entries stand or fall together with the changes
        // they describe.
        changelog::write(db, logged);
        change.workers = ascendingIds(change.workers);
        db.note(change);
    });
    return given;
}

#include "staff/roster.h"

#include "store/database.h"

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
    Query q = db.query(QStringLiteral(
        "SELECT worker.id, name_worker, class_worker, class_name FROM worker"
        " LEFT JOIN worker_class ON worker.class_worker = worker_class.class_id ORDER BY worker.rowid"));
    while (q.next()) r.workers.push_back({q.integer(0), q.text(1), q.integer(2), q.text(3)});
    return r;
}

void deleteWorkers(Database& db, const QVector<int>& ids) {
    db.transaction([&] {
        for (int id : ids) db.exec(QStringLiteral("DELETE FROM worker WHERE id=%1").arg(id));
        db.note(RosterChange{ascendingIds(ids)});
    });
}

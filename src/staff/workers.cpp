#include "staff/workers.h"

#include "store/change_log.h"
#include "store/database.h"

int unusedWorkerId(Database& db) {
    // Counts up from 1 while the id is in use; each test is one lookup in a table's id index (the
    // worker key, salary_by_worker_day, jk_by_worker_date), so ten years of rows cost no more than a
    // few hundred lookups. The last number counted is the first one free.
    return db
        .scalar(
            QStringLiteral("WITH RECURSIVE candidate(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM candidate"
                           " WHERE EXISTS (SELECT 1 FROM worker WHERE worker.id = candidate.id)"
                           " OR EXISTS (SELECT 1 FROM salary WHERE salary.id = candidate.id)"
                           " OR EXISTS (SELECT 1 FROM JK WHERE JK.id = candidate.id)"
                           " OR EXISTS (SELECT 1 FROM advance WHERE advance.id = candidate.id))"
                           " SELECT max(id) FROM candidate"))
        .toInt();
}

namespace {

// A job type as the change log names it.
QString jobTypeName(Database& db, int classId) {
    const QVariant name =
        db.scalar(QStringLiteral("SELECT class_name FROM worker_class WHERE class_id = ?"), {classId});
    return name.isNull() ? QStringLiteral("未分类") : name.toString();
}

}  // namespace

int addWorker(Database& db, const QString& name, int classId) {
    int id = 0;
    // The id is looked up and taken inside one transaction, so nothing can take it in between.
    db.transaction([&] {
        id = unusedWorkerId(db);
        db.exec(QStringLiteral("INSERT INTO worker (id, name_worker, class_worker) VALUES (%1, ?, %2)")
                    .arg(id)
                    .arg(classId),
                {name});
        changelog::write(db, {changelog::kind::worker, id, {}, QStringLiteral("添加员工"), {},
                              QStringLiteral("%1（工种 %2）").arg(name, jobTypeName(db, classId))});
        db.note(RosterChange{{id}});
    });
    return id;
}

bool workerNameExists(Database& db, const QString& name) {
    return !db.scalar(QStringLiteral("SELECT 1 FROM worker WHERE name_worker = ?"
                                     " AND id NOT IN (SELECT id FROM worker_left)"),
                      {name})
                .isNull();
}

bool isAsShown(Database& db, const ShownWorker& shown) {
    Query q =
        db.query(QStringLiteral("SELECT name_worker, coalesce(class_name, '') FROM worker"
                                " LEFT JOIN worker_class ON worker.class_worker = worker_class.class_id"
                                " WHERE worker.id = ? AND worker.id NOT IN (SELECT id FROM worker_left)"),
                 {shown.id});
    return q.next() && q.text(0) == shown.name && q.text(1) == shown.className;
}

void updateWorker(Database& db, const ShownWorker& shown, const QString& name, std::optional<int> classId) {
    const int id = shown.id;
    db.transaction([&] {
        if (!isAsShown(db, shown)) throw changedElsewhere(QStringLiteral("员工"), {shown.name});
        QVector<changelog::Entry> logged;
        if (name != shown.name)
            logged.push_back({changelog::kind::worker, id, {}, QStringLiteral("姓名"), shown.name, name});
        if (classId) {
            const QString now = jobTypeName(db, *classId);
            const QString before = shown.className.isEmpty() ? QStringLiteral("未分类") : shown.className;
            if (now != before) logged.push_back({changelog::kind::worker, id, {}, QStringLiteral("工种"), before, now});
        }
        changelog::write(db, logged);
        db.exec(QStringLiteral("UPDATE worker SET name_worker=? WHERE id=%1").arg(id), {name});
        if (classId)
            db.exec(QStringLiteral("UPDATE worker SET class_worker=%1 WHERE id=%2").arg(*classId).arg(id));
        db.note(RosterChange{{id}});
    });
}

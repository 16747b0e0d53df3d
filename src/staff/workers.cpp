#include "staff/workers.h"

#include "store/database.h"

int addWorker(Database& db, const QString& name, int classId) {
    int id = 0;
    // The id is looked up and taken inside one transaction, so nothing can take it in between.
    db.transaction([&] {
        id = db.firstGapId(QStringLiteral("worker"), QStringLiteral("id"));
        db.exec(QStringLiteral("INSERT INTO worker (id, name_worker, class_worker) VALUES (%1, ?, %2)")
                    .arg(id)
                    .arg(classId),
                {name});
    });
    return id;
}

void updateWorker(Database& db, int id, const QString& name, std::optional<int> classId) {
    db.transaction([&] {
        db.exec(QStringLiteral("UPDATE worker SET name_worker=? WHERE id=%1").arg(id), {name});
        if (classId)
            db.exec(QStringLiteral("UPDATE worker SET class_worker=%1 WHERE id=%2").arg(*classId).arg(id));
    });
}

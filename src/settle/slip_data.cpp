#include "settle/slip_data.h"

#include "store/database.h"

namespace settle {

QHash<int, QString> loadJobTypeNames(Database& db) {
    QHash<int, QString> names;
    Query q =
        db.query(QStringLiteral("SELECT w.id, c.class_name FROM worker w"
                                " JOIN worker_class c ON c.class_id = w.class_worker"));
    while (q.next()) names.insert(q.integer(0), q.text(1));
    return names;
}

}  // namespace settle

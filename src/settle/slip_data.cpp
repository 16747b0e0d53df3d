/*
 * Turns a settlement into the captions and cell texts the pay slips print, and looks up job-type
 * names by worker id.
 */
#include "settle/slip_data.h"

#include "store/database.h"

namespace settle {

PaySlipRequest paySlipRequestOf(const Settlement& settlement, const QDate& first, const QDate& last) {
    PaySlipRequest request{first, last, settlementColumns(), {}, {}};
    // The caption's position also serves each row's cells, which keep the same order; it is found
    // before the caption is removed.
    const int advances = int(request.columns.indexOf(QStringLiteral("借支")));
    const bool withAdvances = settlement.hasAdvances();
    if (!withAdvances) request.columns.removeAt(advances);
    for (const SettlementRow& row : settlement.rows) {
        request.workerIds << row.workerId;
        QStringList cells = row.cells();
        if (!withAdvances) cells.removeAt(advances);
        request.cells << cells;
    }
    return request;
}

QHash<int, QString> loadJobTypeNames(Database& db) {
    QHash<int, QString> names;
    // An inner join, so unmatched workers drop out.
    Query q =
        db.query(QStringLiteral("SELECT w.id, c.class_name FROM worker w"
                                " JOIN worker_class c ON c.class_id = w.class_worker"));
    while (q.next()) names.insert(q.integer(0), q.text(1));
    return names;
}

}  // namespace settle

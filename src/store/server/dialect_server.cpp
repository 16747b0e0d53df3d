#include "store/dialect.h"

namespace {

class ServerDialect final : public Dialect {
public:
    QString idList() const override {
        return QStringLiteral("SELECT CAST(value AS integer) FROM json_array_elements_text(CAST(? AS json))");
    }

    QString dayRoster() const override {
        // The same seek per worker, reading the row it finds at once instead of looking its rowid up
        // a second time. The index holds the whole order, so the seek stops at its first entry.
        return QStringLiteral(
            "SELECT w.id, w.name_worker, c.class_name, c.class_id, s.unt, s.salary_unt FROM worker w"
            " LEFT JOIN worker_class c ON w.class_worker = c.class_id"
            " LEFT JOIN LATERAL (SELECT unt, salary_unt FROM salary WHERE salary.id = w.id"
            " ORDER BY day DESC, worknum DESC, salary_day DESC, rowid DESC LIMIT 1) AS s ON true"
            " WHERE w.id NOT IN (SELECT id FROM worker_left) ORDER BY w.rowid");
    }

    QString methodList() const override {
        // The server has no skip scan: DISTINCT reads every row of ten years. The recursive query asks
        // the index for the next larger value, once per method.
        return QStringLiteral(
            "WITH RECURSIVE method(unt) AS ("
            " SELECT min(unt) FROM salary"
            " UNION ALL SELECT (SELECT min(unt) FROM salary WHERE unt > method.unt) FROM method"
            " WHERE method.unt IS NOT NULL)"
            " SELECT unt FROM method WHERE unt IS NOT NULL"
            " UNION ALL SELECT unt FROM (SELECT unt FROM salary WHERE unt IS NULL LIMIT 1) AS blank");
    }

    QString settlementSums(const QString& condition) const override {
        // As on the file: per chosen worker, in the order they were added, a seek into the per-worker
        // index that holds the summed columns (an index-only scan), so the cost follows the rows summed.
        // Summing the period per worker first and joining afterwards is slower for a month or a year.
        return QStringLiteral(
                   "SELECT w.id, w.name_worker, s.worknum, s.salary_day, s.n,"
                   " CASE WHEN w.id IN (SELECT id FROM worker_left) THEN 1 ELSE 0 END FROM worker w"
                   " LEFT JOIN LATERAL (SELECT sum(worknum) AS worknum, sum(salary_day) AS salary_day,"
                   " count(*) AS n"
                   " FROM salary WHERE salary.id = w.id AND day >= ? AND day <= ?) AS s ON true") +
               (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) +
               QStringLiteral(" ORDER BY w.rowid");
    }
};

}  // namespace

const Dialect& serverDialect() {
    static const ServerDialect dialect;
    return dialect;
}

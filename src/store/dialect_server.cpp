#include "store/dialect.h"

namespace {

class ServerDialect final : public Dialect {
public:
    QString idList() const override {
        return QStringLiteral("SELECT CAST(value AS integer) FROM json_array_elements_text(CAST(? AS json))");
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
        // The period's rows are summed per worker in one pass over the day index, then joined to the
        // workers: the server's plan for a join per worker reads the per-worker index once per worker.
        return QStringLiteral(
                   "SELECT w.id, w.name_worker, s.worknum, s.salary_day FROM worker w"
                   " LEFT JOIN (SELECT id, sum(worknum) AS worknum, sum(salary_day) AS salary_day"
                   " FROM salary WHERE day >= ? AND day <= ? GROUP BY id) AS s ON s.id = w.id") +
               (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) +
               QStringLiteral(" ORDER BY w.rowid");
    }
};

}  // namespace

const Dialect& serverDialect() {
    static const ServerDialect dialect;
    return dialect;
}

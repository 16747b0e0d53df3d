#include "store/dialect.h"

namespace {

class FileDialect final : public Dialect {
public:
    QString idList() const override { return QStringLiteral("SELECT value FROM json_each(?)"); }

    QString dayRoster() const override {
        // A seek per worker into the per-worker index for his latest row, then that row by its rowid.
        return QStringLiteral(
            "SELECT w.id, w.name_worker, c.class_name, c.class_id, s.unt, s.salary_unt FROM worker w"
            " LEFT JOIN worker_class c ON w.class_worker = c.class_id"
            " LEFT JOIN salary s ON s.rowid ="
            " (SELECT rowid FROM salary WHERE salary.id = w.id"
            " ORDER BY day DESC, worknum DESC, salary_day DESC, rowid DESC LIMIT 1)"
            " WHERE w.id NOT IN (SELECT id FROM worker_left) ORDER BY w.rowid");
    }

    QString methodList() const override {
        // The engine turns DISTINCT over an indexed column into a walk from value to value.
        return QStringLiteral("SELECT DISTINCT unt FROM salary");
    }

    QString settlementSums(const QString& condition) const override {
        // Walks the chosen workers in the order they were added and seeks each worker's rows of the
        // period in an index that holds the summed columns, so the cost follows the rows summed and not
        // the size of the tables.
        return QStringLiteral(
                   "SELECT w.id, w.name_worker, sum(s.worknum), sum(s.salary_day), count(s.id),"
                   " CASE WHEN w.id IN (SELECT id FROM worker_left) THEN 1 ELSE 0 END"
                   " FROM worker w LEFT JOIN salary s"
                   " ON s.id = w.id AND s.day >= ? AND s.day <= ?") +
               (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) +
               QStringLiteral(" GROUP BY w.rowid ORDER BY w.rowid");
    }
};

}  // namespace

const Dialect& fileDialect() {
    static const FileDialect dialect;
    return dialect;
}

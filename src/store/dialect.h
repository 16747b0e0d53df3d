#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The few statements the embedded file and the server need written differently. Everything else the
// program says to either engine is one text: standard SQL with bound parameters.
class Dialect {
public:
    virtual ~Dialect() = default;

    // A subquery listing the ids held by one bound parameter, a JSON array of numbers: "x IN (...)".
    virtual QString idList() const = 0;

    // Each stored billing method once (any order). A loose index scan: it seeks from one value of the
    // unt index to the next instead of reading every row.
    virtual QString methodList() const = 0;

    // The roster of the day sheet: every worker but the former ones, in the order they were added, with
    // his job type and the billing method and price of his latest row: id, name_worker, class_name,
    // class_id, unt, salary_unt (the last two null when he has no rows). Of several rows on his latest
    // day, the one with the largest workload, then wage, then the last entered.
    virtual QString dayRoster() const = 0;

    // Per worker the summed workload and base wage of a period: id, name, sum(worknum), sum(salary_day),
    // the number of rows summed, and 1 for a former worker (worker_left) or 0; one row per worker the
    // condition picks (all when it is empty; it names the worker table w), in the order the workers were
    // added. Binds: the first and last day, then the condition's.
    virtual QString settlementSums(const QString& condition) const = 0;
};

// The value an idList() reads: the ids as a JSON array, bound as one text, so the statement stays the
// same for one id or five hundred and no id is ever spliced into its text.
inline QString jsonIdList(const QVector<int>& ids) {
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids) parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

const Dialect& fileDialect();
const Dialect& serverDialect();

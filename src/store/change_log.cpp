#include "store/change_log.h"

#include "core/clock.h"
#include "core/texts.h"
#include "store/database.h"
#include "store/engine.h"

namespace changelog {

QStringList kinds() {
    return {kind::day,       kind::record, kind::worker, kind::jobType, kind::reason, kind::priceList,
            kind::carryOver, kind::close,  kind::reopen, kind::restore};
}

QString valueText(const std::optional<double>& value) {
    return value ? texts::generalNumber(*value) : QString();
}

namespace {
bool skipped = false;
}  // namespace

void skipWritesForBenchmark(bool skip) {
    skipped = skip;
}

void write(Database& db, const QVector<Entry>& entries) {
    if (entries.isEmpty() || skipped) return;
    const QString at = AppClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString who = db.engine().actor();
    // Bound text must never be a null QString: it would be stored as NULL in a NOT NULL column.
    auto text = [](const QString& s) { return s.isNull() ? QString(QLatin1String("")) : s; };
    // One statement for the whole day's changes, the quickest way the engine has: the log must not
    // make a save of five hundred workers noticeably slower.
    RowWrite rows{QStringLiteral("change_log"),
                  {QStringLiteral("at"), QStringLiteral("who"), QStringLiteral("kind"), QStringLiteral("id"),
                   QStringLiteral("day"), QStringLiteral("field"), QStringLiteral("old_value"),
                   QStringLiteral("new_value")},
                  {},
                  {}};
    rows.rows.reserve(entries.size());
    for (const Entry& e : entries)
        rows.rows.append({at, text(who), e.kind, e.workerId > 0 ? QVariant(e.workerId) : QVariant(),
                          e.day.isValid() ? QVariant(texts::edDate(e.day)) : QVariant(), text(e.field),
                          text(e.oldValue), text(e.newValue)});
    db.writeRows(rows);
}

QVector<std::pair<int, QString>> workers(Database& db) {
    QVector<std::pair<int, QString>> out;
    Query q = db.query(QStringLiteral("SELECT id, name_worker FROM worker ORDER BY rowid"));
    while (q.next()) out.push_back({q.integer(0), q.text(1)});
    return out;
}

QVector<Row> read(Database& db, const Filter& filter, int limit) {
    QStringList where;
    QVariantList binds;
    if (filter.from.isValid()) {
        where << QStringLiteral("l.at >= ?");
        binds << texts::edDate(filter.from);
    }
    if (filter.to.isValid()) {
        // Every moment of the last day: its text sorts below the next day's.
        where << QStringLiteral("l.at < ?");
        binds << texts::edDate(filter.to.addDays(1));
    }
    if (filter.workerId > 0) {
        where << QStringLiteral("l.id = ?");
        binds << filter.workerId;
    }
    if (!filter.kind.isEmpty()) {
        where << QStringLiteral("l.kind = ?");
        binds << filter.kind;
    }
    binds << limit;
    // Newest first: the order the rows were added, which the clock of a computer set back cannot upset.
    Query q = db.query(QStringLiteral("SELECT l.at, l.who, l.kind, coalesce(l.id, 0), w.name_worker, l.day,"
                                      " l.field, l.old_value, l.new_value FROM change_log l"
                                      " LEFT JOIN worker w ON w.id = l.id%1 ORDER BY l.rowid DESC LIMIT ?")
                           .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))),
                       binds);
    QVector<Row> out;
    while (q.next()) {
        Row r;
        r.at = q.text(0);
        r.who = q.text(1);
        r.kind = q.text(2);
        r.workerId = q.integer(3);
        r.workerName = q.text(4);
        const QVariant day = q.value(5);
        r.day = day.typeId() == QMetaType::QDate ? day.toDate() : texts::fromEdDate(day.toString());
        r.field = q.text(6);
        r.oldValue = q.text(7);
        r.newValue = q.text(8);
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace changelog

#include "store/tables.h"

#include <functional>

namespace tables {

namespace {

QString quoted(const QString& name) {
    // real is a type name to the engines: the pay sheet's column of that name is written quoted.
    return name == QLatin1String("real") ? QStringLiteral("\"real\"") : name;
}

QString fileType(Kind kind) {
    switch (kind) {
    case Kind::Integer: return QStringLiteral("INT");
    case Kind::Real: return QStringLiteral("REAL");
    case Kind::Text:
    case Kind::Label:
    case Kind::Date: return QStringLiteral("TEXT");
    }
    return {};
}

QString serverBareType(Kind kind) {
    switch (kind) {
    case Kind::Integer: return QStringLiteral("integer");
    case Kind::Real: return QStringLiteral("double precision");
    case Kind::Text:
    case Kind::Label: return QStringLiteral("text");
    case Kind::Date: return QStringLiteral("date");
    }
    return {};
}

QString serverType(Kind kind) {
    // Text compares byte by byte as on the embedded file, so names sort the same on both.
    return kind == Kind::Text ? QStringLiteral("text COLLATE \"C\"") : serverBareType(kind);
}

QString create(const Table& table, const std::function<QString(Kind)>& typeOf, const QString& tail) {
    QStringList columns;
    for (const Column& c : table.columns)
        columns << (quoted(c.name) + QLatin1Char(' ') + typeOf(c.kind) +
                    (c.rule.isEmpty() ? QString() : QLatin1Char(' ') + c.rule));
    if (!tail.isEmpty()) columns << tail;
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, columns.join(QStringLiteral(", ")));
}

}  // namespace

const std::vector<Table>& all() {
    // worker and worker_class declare their keys as INT, not INTEGER, on the file: an INTEGER PRIMARY KEY
    // would become the row id, and "select * from worker" would come back in id order. Workers and job
    // types are listed in the order they were added, and a first-gap id must not move a new worker into
    // the middle.
    const QString key = QStringLiteral("NOT NULL PRIMARY KEY");
    const QString noText = QStringLiteral("NOT NULL DEFAULT ''");
    static const std::vector<Table> described = {
        {"worker",
         {{"id", Kind::Integer, key},
          {"name_worker", Kind::Text, noText},
          {"class_worker", Kind::Integer, QStringLiteral("NOT NULL DEFAULT 0")}},
         RowOrder::Unique},
        {"worker_class", {{"class_id", Kind::Integer, key}, {"class_name", Kind::Text, noText}}, RowOrder::Unique},
        {"salary",
         {{"ord", Kind::Integer, {}},
          {"id", Kind::Integer, {}},
          {"unt", Kind::Text, {}},
          {"salary_unt", Kind::Real, {}},
          {"worknum", Kind::Real, {}},
          {"salary_day", Kind::Real, {}},
          {"day", Kind::Date, {}}},
         RowOrder::Key},
        {"JK",
         {{"jkid", Kind::Integer, key},
          {"id", Kind::Integer, {}},
          {"money", Kind::Real, {}},
          {"jkdate", Kind::Date, {}},
          {"expn", Kind::Text, {}}},
         RowOrder::Unique},
        {"temp_ffb",
         {{"xh", Kind::Integer, {}},
          {"workername", Kind::Label, {}},
          {"classname", Kind::Label, {}},
          {"worknum", Kind::Label, {}},
          {"bsc", Kind::Label, {}},
          {"jl", Kind::Label, {}},
          {"kf", Kind::Label, {}},
          {"real", Kind::Label, {}}},
         RowOrder::Plain},
        // Workers who left but have wage or reward/penalty rows. Their worker row stays as it was, so the
        // settlement and the sheets still find name and job type, and the id is never handed out again;
        // a table of its own leaves worker's columns as every earlier reader of the file knows them.
        {"worker_left", {{"id", Kind::Integer, key}, {"left_day", Kind::Text, noText}}, RowOrder::Unique, true},
        // Advances (借支) paid before payday, deducted at settlement. A table of their own, not a third kind
        // of JK row: every reader of JK takes an amount above 0 for a reward and the rest for a penalty, so
        // an advance there would be counted as one by any query that does not know it.
        {"advance",
         {{"adid", Kind::Integer, key},
          {"id", Kind::Integer, {}},
          {"money", Kind::Real, {}},
          {"addate", Kind::Date, {}},
          {"expn", Kind::Text, {}}},
         RowOrder::Unique,
         true},
        // The reasons the bookkeeper names rewards and penalties by, with the amount a reason usually has.
        {"reason",
         {{"rid", Kind::Integer, key}, {"name", Kind::Text, noText}, {"money", Kind::Real, {}}},
         RowOrder::Unique,
         true},
        // Which reason a JK record was given for. Beside JK rather than in it, so JK keeps the columns every
        // earlier reader of the file inserts by position; a record without a row here has no reason.
        {"jk_reason",
         {{"jkid", Kind::Integer, key}, {"rid", Kind::Integer, QStringLiteral("NOT NULL")}},
         RowOrder::Unique,
         true},
        // The day up to which the books are closed (结账): at most one row, none while nothing is closed.
        // Every write of a dated row asks it inside its transaction, under the writers' lock.
        {"closing", {{"closed_through", Kind::Date, QStringLiteral("NOT NULL")}}, RowOrder::Plain, true},
        // Every committed change, written in the transaction that made it: when, who, what kind, and for
        // day rows and records the worker, the date, the fields and their values before and after. Rows
        // are only ever added; the server refuses a clerk's change or deletion of one.
        {"change_log",
         {{"at", Kind::Text, noText},
          {"who", Kind::Text, noText},
          {"kind", Kind::Text, noText},
          {"id", Kind::Integer, {}},
          {"day", Kind::Date, {}},
          {"field", Kind::Text, noText},
          {"old_value", Kind::Text, noText},
          {"new_value", Kind::Text, noText}},
         RowOrder::Unique,
         true},
        // The price list: what the bookkeeper types by its number on a worker's lines, with the job type
        // it belongs to (0: any). A retired item is offered no more but keeps the lines that name it.
        {"price_item",
         {{"pid", Kind::Integer, key},
          {"code", Kind::Text, noText},
          {"name", Kind::Text, noText},
          {"class_id", Kind::Integer, QStringLiteral("NOT NULL DEFAULT 0")},
          {"retired", Kind::Integer, QStringLiteral("NOT NULL DEFAULT 0")}},
         RowOrder::Unique,
         true},
        // An item's price from a day on; a day takes the latest price from on or before it, so a change
        // leaves every earlier day's price as it was.
        {"price_rate",
         {{"pid", Kind::Integer, QStringLiteral("NOT NULL")},
          {"from_day", Kind::Date, QStringLiteral("NOT NULL")},
          {"price", Kind::Real, QStringLiteral("NOT NULL")}},
         RowOrder::Unique,
         true},
        // A worker's lines of a day (item, quantity, price, amount), in the order typed. The day's salary
        // row holds their sums, so everything that reads salary stays as it was.
        {"work_line",
         {{"day", Kind::Date, QStringLiteral("NOT NULL")},
          {"id", Kind::Integer, QStringLiteral("NOT NULL")},
          {"seq", Kind::Integer, QStringLiteral("NOT NULL")},
          {"pid", Kind::Integer, QStringLiteral("NOT NULL")},
          {"quantity", Kind::Real, {}},
          {"price", Kind::Real, {}},
          {"amount", Kind::Real, {}}},
         RowOrder::Key,
         true},
    };
    return described;
}

const std::vector<TableLayout>& layouts() {
    static const std::vector<TableLayout> layout = [] {
        std::vector<TableLayout> out;
        for (const Table& t : all()) {
            TableLayout l{t.name, {}};
            for (const Column& c : t.columns) l.columns << c.name;
            out.push_back(l);
        }
        return out;
    }();
    return layout;
}

const std::vector<Index>& indexes() {
    static const std::vector<Index> declared = {
        // The charts add up everyone's rows of a period by day, billing method and job type. With every
        // column they read in the index, ten years are one pass along it instead of a row lookup each.
        {"salary_by_day_work", "salary", {"day", "unt", "id", "worknum", "salary_day"}, 3},
        // 操作日志 filtered by worker reads his entries newest first along this, instead of the whole
        // log (1.4 million rows over ten years of 500 workers).
        {"change_log_by_worker", "change_log", {"id"}, 6, true},
    };
    return declared;
}

QString createIndex(const Index& index) {
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(index.name, index.table, index.columns.join(QStringLiteral(", ")));
}

QString serverCreateIndex(const Index& index) {
    if (!index.serverEndsWithRowid) return createIndex(index);
    Index named = index;
    named.columns << QStringLiteral("rowid");
    return createIndex(named);
}

QString fileCreate(const Table& table) {
    return create(table, fileType, {});
}

QString serverCreate(const Table& table) {
    // rowid is an identity column: rows come back in the order they were added, and a salary or record
    // row is found by it as the embedded engine finds its own row ids.
    QString rowid = QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY");
    if (table.rowOrder == RowOrder::Unique) rowid += QStringLiteral(" UNIQUE");
    if (table.rowOrder == RowOrder::Key) rowid += QStringLiteral(" PRIMARY KEY");
    return create(table, static_cast<QString (*)(Kind)>(serverType), rowid);
}

QString serverType(const QString& table, const QString& column) {
    if (column == QLatin1String("rowid")) return QStringLiteral("bigint");
    for (const Table& t : all())
        if (t.name == table)
            for (const Column& c : t.columns)
                if (c.name == column) return serverBareType(c.kind);
    return QStringLiteral("text");
}

}  // namespace tables

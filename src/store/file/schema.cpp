#include "store/file/schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "core/errors.h"
#include "store/file/engine_errors.h"
#include "store/file/raw_sqlite.h"
#include "store/tables.h"

#include <QVector>

#include <algorithm>
#include <optional>

namespace {

// CREATE TABLE of each table, in the order of tables::all().
QString createTable(size_t t) {
    return tables::fileCreate(tables::all()[t]);
}

bool isAddedTable(const QString& name) {
    for (const tables::Table& t : tables::all())
        if (t.name == name) return t.addedLater;
    return false;
}

struct IndexDef {
    const char* name;
    const char* sql;  // as the engine keeps it in the schema table
};

// What the pages look up: a day's rows (load, save), a worker's rows over a period and his latest day
// (settlement, personal detail, default method and price; ord is the same date as day, so one index
// serves both and a save writes each worker's entry once), the stored billing methods, a worker's
// records by date.
const IndexDef kIndexes[] = {
    {"salary_by_day", "CREATE INDEX salary_by_day ON salary (day, id)"},
    {"salary_by_worker_day", "CREATE INDEX salary_by_worker_day ON salary (id, day, worknum, salary_day)"},
    {"salary_by_unt", "CREATE INDEX salary_by_unt ON salary (unt)"},
    {"jk_by_worker_date", "CREATE INDEX jk_by_worker_date ON JK (id, jkdate, money)"},
    {"advance_by_worker_date", "CREATE INDEX advance_by_worker_date ON advance (id, addate, money)"},
    {"work_line_by_day", "CREATE INDEX work_line_by_day ON work_line (day, id, seq)"},
    {"price_rate_by_item", "CREATE INDEX price_rate_by_item ON price_rate (pid, from_day)"},
};

// Made by earlier builds and dropped on open; every save paid for it.
const IndexDef kRetiredIndexes[] = {
    {"salary_by_worker_ord", "CREATE INDEX salary_by_worker_ord ON salary (id, ord, unt, salary_unt)"},
};

// The engine's own statistics (ANALYZE): they steer its plans, never what a statement returns.
const char* const kEngineTables[] = {"sqlite_stat1", "sqlite_stat4"};

void run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        const QSqlError e = q.lastError();
        throw DbError(explainEngineError(e.nativeErrorCode().toInt(),
                                         e.databaseText().isEmpty() ? e.text() : e.databaseText()));
    }
}

}  // namespace

namespace schema {

const std::vector<TableLayout>& tables() {
    return tables::layouts();
}

void create(QSqlDatabase& db) {
    // One transaction: a disk that fills up half-way leaves no file with some of the tables, which every
    // later start would refuse as not this program's.
    run(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (size_t t = 0; t < tables().size(); ++t) run(db, createTable(t));
        ensureIndexes(db);
        run(db, QStringLiteral("COMMIT"));
    } catch (const DbError&) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

QStringList missingTables(QSqlDatabase& db) {
    QStringList missing;
    for (const tables::Table& added : tables::all()) {
        if (!added.addedLater) continue;
        const QString name = added.name;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type='table' AND name=?"));
        q.addBindValue(name);
        if (!q.exec() || !q.next()) {
            const QSqlError e = q.lastError();
            throw DbError(explainEngineError(e.nativeErrorCode().toInt(), e.databaseText()));
        }
        if (q.value(0).toInt() == 0) missing << name;
    }
    return missing;
}

bool upgrade(QSqlDatabase& db, const std::function<bool()>& beforeChange) {
    run(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        const QStringList missing = missingTables(db);
        if (missing.isEmpty() || (beforeChange && !beforeChange())) {
            run(db, QStringLiteral("ROLLBACK"));
            return missing.isEmpty();
        }
        for (int t = 0; t < int(tables().size()); ++t)
            if (missing.contains(tables()[size_t(t)].name)) run(db, createTable(size_t(t)));
        // The new tables' indexes belong to the same step: a file is never current without them.
        ensureIndexes(db);
        run(db, QStringLiteral("COMMIT"));
        return true;
    } catch (const DbError&) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void standInForMissing(QSqlDatabase& db) {
    const QStringList missing = missingTables(db);
    for (int t = 0; t < int(tables().size()); ++t)
        if (missing.contains(tables()[size_t(t)].name))
            run(db, createTable(size_t(t))
                        .replace(QLatin1String("CREATE TABLE "), QLatin1String("CREATE TEMP TABLE ")));
}

void ensureIndexes(QSqlDatabase& db) {
    QStringList made;
    for (const IndexDef& index : kIndexes) made << QString::fromLatin1(index.sql);
    for (const tables::Index& index : tables::indexes()) made << tables::createIndex(index);
    for (QString& sql : made)
        run(db, sql.replace(QLatin1String("CREATE INDEX "), QLatin1String("CREATE INDEX IF NOT EXISTS ")));
    for (const IndexDef& index : kRetiredIndexes)
        run(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(index.name)));
}

QString difference(sqlite3* db) {
    struct Object {
        QString type, name, table, sql;
        bool hasSql = false;
    };
    QVector<Object> found;
    {
        raw::Statement q(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema"));
        while (q.next())
            found.append({q.text(0), q.text(1), q.text(2), q.text(3).simplified(), !q.isNull(3)});
    }
    auto isOurTable = [](const QString& name) {
        for (const TableLayout& t : tables())
            if (t.name == name) return true;
        return false;
    };

    // Triggers and views first: they are what would run or answer instead of our own statements.
    for (const Object& o : found) {
        if (o.type == QLatin1String("trigger"))
            return QStringLiteral(
                       "文件中有本程序不会建立的触发器 %1，它会在保存时自动执行并可能改动或删除数据")
                .arg(o.name);
        if (o.type == QLatin1String("view"))
            return isOurTable(o.name)
                       ? QStringLiteral("文件中的 %1 是一个视图（view），不是数据表").arg(o.name)
                       : QStringLiteral("文件中有本程序不会建立的视图 %1").arg(o.name);
    }

    for (const Object& o : found) {
        if (o.type == QLatin1String("table")) {
            if (isOurTable(o.name)) continue;
            bool engineTable = false;
            for (const char* name : kEngineTables) engineTable = engineTable || o.name == QLatin1String(name);
            if (!engineTable) return QStringLiteral("文件中有本程序不会建立的表 %1").arg(o.name);
        } else if (o.type == QLatin1String("index")) {
            // A key's own index has no statement and is named after its table.
            if (!o.hasSql && o.name == QStringLiteral("sqlite_autoindex_%1_1").arg(o.table) &&
                isOurTable(o.table))
                continue;
            std::optional<QString> known;
            for (const IndexDef& index : kIndexes)
                if (o.name == QLatin1String(index.name)) known = QString::fromLatin1(index.sql);
            for (const IndexDef& index : kRetiredIndexes)
                if (o.name == QLatin1String(index.name)) known = QString::fromLatin1(index.sql);
            for (const tables::Index& index : tables::indexes())
                if (o.name == index.name) known = tables::createIndex(index);
            if (!known) return QStringLiteral("文件中有本程序不会建立的索引 %1").arg(o.name);
            if (o.sql != *known)
                return QStringLiteral("索引 %1 的定义与本程序建立的不同").arg(o.name);
        } else {
            return QStringLiteral("文件中有本程序不认识的对象 %1（%2）").arg(o.name, o.type);
        }
    }

    for (int t = 0; t < int(tables().size()); ++t) {
        const TableLayout& layout = tables()[size_t(t)];
        const QString expected = createTable(size_t(t)).simplified();
        auto it = std::find_if(found.begin(), found.end(), [&](const Object& o) {
            return o.type == QLatin1String("table") && o.name == layout.name;
        });
        if (it == found.end()) {
            if (isAddedTable(layout.name)) continue;
            return QStringLiteral("缺少表 %1").arg(layout.name);
        }
        if (it->sql == expected) continue;
        // Name the column that differs when the engine can list them; otherwise say the table differs.
        QStringList columns;
        try {
            raw::Statement q(db, QStringLiteral("SELECT name FROM pragma_table_xinfo(?) ORDER BY cid"));
            q.bind(1, layout.name);
            while (q.next()) columns << q.text(0);
        } catch (const DbError&) {
            columns.clear();
        }
        for (int i = 0; i < layout.columns.size(); ++i) {
            if (columns.isEmpty()) break;
            if (!columns.contains(layout.columns[i]))
                return QStringLiteral("表 %1 缺少列 %2").arg(layout.name, layout.columns[i]);
            if (i >= columns.size() || columns[i] != layout.columns[i])
                return QStringLiteral("表 %1 的第 %2 列应为 %3，文件中是 %4")
                    .arg(layout.name)
                    .arg(i + 1)
                    .arg(layout.columns[i], columns[i]);
        }
        if (columns.size() > layout.columns.size())
            return QStringLiteral("表 %1 多出列 %2").arg(layout.name, columns[layout.columns.size()]);
        return QStringLiteral("表 %1 的定义与本程序建立的不同").arg(layout.name);
    }
    return {};
}
}  // namespace schema

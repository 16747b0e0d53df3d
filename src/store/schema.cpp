#include "store/schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "store/database.h"

namespace {

// worker and worker_class declare their keys as INT, not INTEGER: an INTEGER PRIMARY KEY would become
// the row id, and "select * from worker" would come back in id order. Workers and job types are listed
// in the order they were added, and a first-gap id must not move a new worker into the middle.
const char* const kCreate[] = {
    "CREATE TABLE worker (id INT NOT NULL PRIMARY KEY, name_worker TEXT NOT NULL DEFAULT '',"
    " class_worker INT NOT NULL DEFAULT 0)",
    "CREATE TABLE worker_class (class_id INT NOT NULL PRIMARY KEY, class_name TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE salary (ord INT, id INT, unt TEXT, salary_unt REAL, worknum REAL, salary_day REAL,"
    " day TEXT)",
    "CREATE TABLE JK (jkid INT NOT NULL PRIMARY KEY, id INT, money REAL, jkdate TEXT, expn TEXT)",
    "CREATE TABLE temp_ffb (xh INT, workername TEXT, classname TEXT, worknum TEXT, bsc TEXT, jl TEXT,"
    " kf TEXT, \"real\" TEXT)",
};

// What the pages look up: a day's rows (load, save), a worker's rows over a period and his latest day
// (settlement, personal detail, default method and price; ord is the same date as day, so one index
// serves both and a save writes each worker's entry once), the stored billing methods, a worker's
// records by date.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS salary_by_day ON salary (day, id)",
    "CREATE INDEX IF NOT EXISTS salary_by_worker_day ON salary (id, day, worknum, salary_day)",
    "CREATE INDEX IF NOT EXISTS salary_by_unt ON salary (unt)",
    "CREATE INDEX IF NOT EXISTS jk_by_worker_date ON JK (id, jkdate, money)",
    // Made by earlier builds; every save paid for it.
    "DROP INDEX IF EXISTS salary_by_worker_ord",
};

void run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql)) throw DbError(q.lastError().text());
}

}  // namespace

namespace schema {

const std::vector<TableLayout>& tables() {
    static const std::vector<TableLayout> layout = {
        {"worker", {"id", "name_worker", "class_worker"}},
        {"worker_class", {"class_id", "class_name"}},
        {"salary", {"ord", "id", "unt", "salary_unt", "worknum", "salary_day", "day"}},
        {"JK", {"jkid", "id", "money", "jkdate", "expn"}},
        {"temp_ffb", {"xh", "workername", "classname", "worknum", "bsc", "jl", "kf", "real"}},
    };
    return layout;
}

void create(QSqlDatabase& db) {
    for (const char* sql : kCreate) run(db, QString::fromLatin1(sql));
    ensureIndexes(db);
}

void ensureIndexes(QSqlDatabase& db) {
    for (const char* sql : kIndexes) run(db, QString::fromLatin1(sql));
}

QString layoutProblem(QSqlDatabase& db) {
    for (const TableLayout& table : tables()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
        q.addBindValue(table.name);
        if (!q.exec()) return q.lastError().text();
        QStringList found;
        while (q.next()) found << q.value(0).toString();
        if (found.isEmpty()) return QStringLiteral("缺少表 %1").arg(table.name);
        for (int i = 0; i < table.columns.size(); ++i) {
            if (i >= found.size() || found[i].compare(table.columns[i], Qt::CaseInsensitive) != 0)
                return QStringLiteral("表 %1 的第 %2 列应为 %3")
                    .arg(table.name)
                    .arg(i + 1)
                    .arg(table.columns[i]);
        }
    }
    return {};
}

}  // namespace schema

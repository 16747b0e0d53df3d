#include "store/server/server_schema.h"

#include <QSet>
#include <QVariant>

#include "store/tables.h"
#include "store/tables.h"

namespace serverschema {

namespace {

// What each version added to the one before: its tables (made from the one description) and indexes.
struct VersionStep {
    int version;
    QStringList tables;
    QStringList indexes;
};

const char* const kAdvanceIndex = "CREATE INDEX advance_by_worker_date ON advance (id, addate, money)";
const char* const kWorkLineIndex = "CREATE INDEX work_line_by_day ON work_line (day, id, seq)";
const char* const kPriceRateIndex = "CREATE INDEX price_rate_by_item ON price_rate (pid, from_day)";

const std::vector<VersionStep>& versionSteps() {
    static const std::vector<VersionStep> steps = {
        {2,
         {QStringLiteral("advance"), QStringLiteral("reason"), QStringLiteral("jk_reason")},
         {QString::fromLatin1(kAdvanceIndex)}},
        // Versions 3 and 6 added an index alone each (tables::indexes()): the charts', the log's by worker.
        {4, {QStringLiteral("closing"), QStringLiteral("change_log")}, {}},
        {5,
         {QStringLiteral("price_item"), QStringLiteral("price_rate"), QStringLiteral("work_line")},
         {QString::fromLatin1(kWorkLineIndex), QString::fromLatin1(kPriceRateIndex)}},
    };
    return steps;
}

// Version 4: the change log takes rows and gives none back. Its stamp is the server's: who is the role
// the clerk connected as and when is the server's clock, whatever the program sent. Changing or deleting
// a row is refused to every role, the owner's included; only a restore by the owner, which replaces the
// whole log with the backup's, turns these triggers off for its own transaction.
const char* const kChangeLogGuards[] = {
    "CREATE FUNCTION change_log_stamp() RETURNS trigger LANGUAGE plpgsql AS $$"
    " BEGIN NEW.who := current_user; NEW.at := to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS');"
    " RETURN NEW; END $$",
    "CREATE TRIGGER change_log_stamp BEFORE INSERT ON change_log FOR EACH ROW"
    " EXECUTE FUNCTION change_log_stamp()",
    "CREATE FUNCTION change_log_append_only() RETURNS trigger LANGUAGE plpgsql AS $$"
    " BEGIN RAISE EXCEPTION '操作日志只能添加，不能修改或删除' USING ERRCODE = '42501'; END $$",
    "CREATE TRIGGER change_log_append_only BEFORE UPDATE OR DELETE ON change_log FOR EACH ROW"
    " EXECUTE FUNCTION change_log_append_only()",
    "CREATE TRIGGER change_log_no_truncate BEFORE TRUNCATE ON change_log FOR EACH STATEMENT"
    " EXECUTE FUNCTION change_log_append_only()",
    // A clerk given every right on every table still only adds to the log.
    "REVOKE UPDATE, DELETE, TRUNCATE ON change_log FROM PUBLIC",
};

// What follows the tables: the indexes the pages read through, typeof() and the version.
const char* const kAfterTables[] = {
    "CREATE INDEX salary_by_day ON salary (day, id)",
    // The embedded engine ends every index entry with the row's id; here the rowid is named, so that a
    // worker's latest row (the last entered of equal ones) is the last entry of his part of the index.
    "CREATE INDEX salary_by_worker_day ON salary (id, day, worknum, salary_day, rowid)",
    "CREATE INDEX salary_by_unt ON salary (unt)",
    "CREATE INDEX jk_by_worker_date ON JK (id, jkdate, money)",
    kAdvanceIndex,
    kWorkLineIndex,
    kPriceRateIndex,
    // typeof() as the embedded engine answers it for the columns the program asks about, so the
    // statements that check a stored value's kind are one text on both.
    "CREATE FUNCTION typeof(v anyelement) RETURNS text LANGUAGE sql IMMUTABLE AS $$"
    " SELECT CASE WHEN v IS NULL THEN 'null'"
    " WHEN pg_typeof(v) IN ('text'::regtype, 'character varying'::regtype) THEN 'text'"
    " WHEN pg_typeof(v) IN ('integer'::regtype, 'bigint'::regtype, 'smallint'::regtype) THEN 'integer'"
    " WHEN pg_typeof(v) IN ('double precision'::regtype, 'real'::regtype, 'numeric'::regtype) THEN 'real'"
    " ELSE 'text' END $$",
    "CREATE TABLE payroll_version (version integer NOT NULL)",
};

}  // namespace

QStringList createStatements() {
    QStringList out;
    for (const tables::Table& t : tables::all()) out << tables::serverCreate(t);
    for (const char* sql : kAfterTables) out << QString::fromLatin1(sql);
    for (const tables::Index& index : tables::indexes()) out << tables::serverCreateIndex(index);
    for (const char* sql : kChangeLogGuards) out << QString::fromUtf8(sql);
    out << QStringLiteral("INSERT INTO payroll_version VALUES (%1)").arg(kVersion);
    return out;
}

QStringList upgradeStatements(int fromVersion) {
    QStringList out;
    // IF NOT EXISTS: a database an earlier build left with some of a later version's tables made by
    // hand still comes up whole, and the transaction keeps it of one version or the other.
    for (const VersionStep& step : versionSteps()) {
        if (fromVersion >= step.version) continue;
        for (const tables::Table& t : tables::all())
            if (step.tables.contains(t.name))
                out << tables::serverCreate(t).replace(QLatin1String("CREATE TABLE "),
                                                       QLatin1String("CREATE TABLE IF NOT EXISTS "));
        for (const QString& index : step.indexes)
            out << QString(index).replace(QLatin1String("CREATE INDEX "), QLatin1String("CREATE INDEX IF NOT EXISTS "));
    }
    for (const tables::Index& index : tables::indexes())
        if (index.serverVersion > fromVersion)
            out << tables::serverCreateIndex(index).replace(QLatin1String("CREATE INDEX "),
                                                            QLatin1String("CREATE INDEX IF NOT EXISTS "));
    if (fromVersion < 4)
        for (const char* sql : kChangeLogGuards) out << QString::fromUtf8(sql);
    out << QStringLiteral("UPDATE payroll_version SET version = %1").arg(kVersion);
    return out;
}

QString temporaryPaySheetTable() {
    for (const tables::Table& t : tables::all())
        if (t.name == QLatin1String("temp_ffb"))
            return tables::serverCreate(t).replace(QLatin1String("CREATE TABLE "),
                                                   QLatin1String("CREATE TEMPORARY TABLE IF NOT EXISTS "));
    return {};
}

QString writableQuery() {
    return QStringLiteral(
        "SELECT NOT pg_is_in_recovery() AND current_setting('transaction_read_only') = 'off'"
        " AND has_table_privilege('salary', 'INSERT') AND has_table_privilege('salary', 'UPDATE')"
        " AND has_table_privilege('salary', 'DELETE') AND has_table_privilege('jk', 'INSERT')"
        " AND has_table_privilege('worker', 'INSERT')");
}

QString check(const std::function<QSqlQuery(const QString&)>& run) {
    QSet<QString> found;
    {
        QSqlQuery q =
            run(QStringLiteral("SELECT c.relname FROM pg_class c WHERE c.relnamespace = (SELECT oid FROM "
                               "pg_namespace WHERE nspname = current_schema())"
                               " AND c.relkind IN ('r', 'v', 'p', 'f', 'm')"));
        while (q.next()) found.insert(q.value(0).toString());
    }
    if (found.isEmpty()) return kEmpty;
    QStringList missing;
    for (const TableLayout& t : tables::layouts())
        if (!found.contains(t.name.toLower())) missing << t.name;
    if (!found.contains(QStringLiteral("payroll_version"))) {
        if (missing.size() == int(tables::layouts().size()))
            return QStringLiteral(
                "数据库中已有别的数据，不是本程序的工资数据库。请换一个空的数据库，"
                "或本程序建立的数据库。");
        return QStringLiteral("数据库中缺少本程序的版本记录，它不是本程序建立的工资数据库。");
    }
    QSqlQuery q = run(QStringLiteral("SELECT max(version) FROM payroll_version"));
    const int version = q.next() ? q.value(0).toInt() : 0;
    if (version > kVersion)
        return QStringLiteral("这个数据库由更新版本的程序建立（版本 %1），请先把程序升级到最新版本。")
            .arg(version);
    if (version < 1) return QStringLiteral("数据库的版本记录无法读取。");
    // A database of an earlier version lacks exactly the tables the later versions added; anything else
    // missing is damage.
    QStringList lacking = missing;
    for (const VersionStep& step : versionSteps())
        if (version < step.version)
            for (const QString& name : step.tables) lacking.removeAll(name);
    if (!lacking.isEmpty())
        return QStringLiteral("数据库中缺少表 %1").arg(lacking.join(QStringLiteral("、")));
    if (version < kVersion) return kOlder;
    return {};
}

}  // namespace serverschema

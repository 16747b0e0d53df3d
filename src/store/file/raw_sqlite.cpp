/*
 * Lets callers use the engine's C interface with QString and get failures as DbError. A Connection
 * lends its handle to a Statement, which is prepared on construction, bound, then stepped with
 * next() while its columns are read. A failed prepare, bind, step or exec() goes through fail();
 * Connection::open() returns the code instead.
 */
#include "store/file/raw_sqlite.h"

#include "store/database.h"
#include "store/file/engine_errors.h"

namespace raw {

int errorCode(sqlite3* db) {
    return db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
}

QString errorText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

void fail(sqlite3* db) {
    throw DbError(explainEngineError(errorCode(db), errorText(db)));
}

Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray utf8 = sql.toUtf8();
    // When prepare fails, stmt_ stays null, so nothing leaks although the destructor does not run
    // after this throw.
    if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt_, nullptr) != SQLITE_OK) fail(db_);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::bind(int position, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, because utf8 is gone by the time next()
    // runs.
    if (sqlite3_bind_text(stmt_, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_);
}

bool Statement::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_);
}

QString Statement::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The byte count is asked for after the text, because the conversion to UTF-8 can change it.
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column)) : QString();
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int Statement::integer(int column) const {
    return sqlite3_column_int(stmt_, column);
}

Connection::~Connection() {
    sqlite3_close_v2(db_);
}

void exec(sqlite3* db, const QString& sql) {
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(db);
}

int Connection::open(const QString& path, int flags) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (db_) sqlite3_extended_result_codes(db_, 1);
    return rc;
}

}  // namespace raw

#pragma once

#include <QString>

#include <sqlite3.h>

// Thin helpers over the engine's C interface, for the file checks that must run outside Qt's driver:
// on a connection opened read-only with flags the driver cannot pass, on a second thread, or on a file
// that is only being looked at. Failures throw DbError with the bookkeeper's explanation and the
// engine's words (explainEngineError).
namespace raw {

// The engine's code and text for the last failure on db.
int errorCode(sqlite3* db);
QString errorText(sqlite3* db);
[[noreturn]] void fail(sqlite3* db);

// Runs a statement that returns nothing; throws on failure.
void exec(sqlite3* db, const QString& sql);

// One statement, finalized when the object goes.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int position, const QString& text);
    bool next();  // throws on an engine error
    QString text(int column) const;
    bool isNull(int column) const;
    int integer(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// An open connection, closed when the object goes. open() returns the engine's code; on failure the
// connection is still there to be asked for its message.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int open(const QString& path, int flags);
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace raw

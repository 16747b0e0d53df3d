#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

#include "store/server_address.h"

class Database;

// A fresh database created with the schema: a file in a temporary folder, or, when the suite's test
// server is running for this test (PAYROLL_TEST_SERVER), a new database of its own on that server,
// dropped again at the end. The same test program runs on both engines that way.
class TempDb {
public:
    TempDb();
    ~TempDb();
    // The file's path; empty on the server.
    QString path() const;
    // Where another process finds the same data: the file's path, or the server's address as a URL.
    QString location() const;
    Database& db() { return *db_; }
    // A second connection to the same data, opened: another copy of the program, or another clerk.
    std::unique_ptr<Database> connectAgain() const;

    // The test server's address for a database name, when this test runs against the server.
    static std::optional<ServerAddress> testServer(const QString& database = QStringLiteral("postgres"));
    static bool onServer() { return testServer().has_value(); }
    // Creates an empty database on the test server and returns its name; dropDatabase() removes it.
    static QString createDatabase();
    static void dropDatabase(const QString& name);
    // Runs statements as the server's superuser in database (the test server only).
    static void runAsAdmin(const QString& database, const QStringList& statements);
    // Ends the server connection with this backend pid as an administrator would, once it runs a
    // statement holding `during` (at once when empty), and returns when the server has dropped it.
    static void endConnection(int pid, const QString& during = {});

    // Makes the engine refuse an insert into table where condition (on NEW) holds, with message, so a
    // test can fail a write part-way; allowInserts() takes that away again. Written for either engine.
    static void refuseInsert(Database& db, const QString& table, const QString& condition,
                             const QString& message);
    static void allowInserts(Database& db, const QString& table);

private:
    QTemporaryDir dir_;
    QString serverDatabase_;
    std::unique_ptr<Database> db_;
};

// Notes, inside a test's seeding transaction, that every worker now on the roster and every period
// changed, as a transfer does: a seed writes its rows with plain statements.
void noteSeeded(Database& db);

// The message of the DbError that action throws; empty when it throws none.
QString refusal(const std::function<void()>& action);

/*
 * Gives each test a database of its own, on SQLite or PostgreSQL, with helpers that work on
 * whichever engine is in use. An environment variable makes the choice when a TempDb is built, and
 * serverDatabase_ then records it for that object: empty means the file. Creating, dropping and
 * cutting off connections go through runAsAdmin(), which opens a short-lived connection and ends
 * the program on any error.
 */
#include "support/temp_db.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

#include "store/database.h"

// The variable holds the path of a file whose trimmed content is the host. Unset or empty selects
// SQLite, but a path that cannot be read is fatal, so a server run never falls back to the file
// engine unnoticed.
std::optional<ServerAddress> TempDb::testServer(const QString& database) {
    const QByteArray stateFile = qgetenv("PAYROLL_TEST_SERVER");
    if (stateFile.isEmpty()) return std::nullopt;
    QFile f(QString::fromLocal8Bit(stateFile));
    if (!f.open(QIODevice::ReadOnly)) qFatal("the test server is not running: no %s", stateFile.constData());
    ServerAddress a;
    a.host = QString::fromLocal8Bit(f.readAll()).trimmed();
    a.database = database;
    a.user = QStringLiteral("postgres");
    return a;
}

void TempDb::runAsAdmin(const QString& database, const QStringList& statements) {
    const std::optional<ServerAddress> server = testServer(database);
    if (!server) qFatal("runAsAdmin without a test server");
    const QString name = QStringLiteral("test-admin");
    {
        // The inner block destroys db and q before removeDatabase(), which Qt requires: a
        // connection must have no users left when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server->host);
        db.setPort(server->port);
        db.setDatabaseName(server->database);
        db.setUserName(server->user);
        if (!db.open()) qFatal("cannot reach the test server: %s", qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // Each statement is executed by itself with no transaction opened, as CREATE DATABASE and
        // DROP DATABASE cannot run inside one.
        for (const QString& s : statements)
            if (!q.exec(s)) qFatal("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The wait polls 6000 times at 0.01 s, about 60 s, and then goes on to end the connection whether
// or not the statement was seen. The text is matched by strpos, so % and _ in it are plain
// characters, and it sits between $q$ marks, so it may hold single quotes but not $q$.
void TempDb::endConnection(int pid, const QString& during) {
    // pg_stat_activity is read once per transaction unless its snapshot is cleared. The waits are
    // bounded only so that a fault ends the test instead of holding it.
    const QString waitForStatement =
        during.isEmpty() ? QString()
                         : QStringLiteral(
                               "FOR i IN 1..6000 LOOP "
                               "  PERFORM pg_stat_clear_snapshot(); "
                               "  EXIT WHEN EXISTS (SELECT 1 FROM pg_stat_activity WHERE pid = %1 "
                               "    AND state = 'active' AND strpos(query, $q$%2$q$) > 0); "
                               "  PERFORM pg_sleep(0.01); "
                               "END LOOP; ")
                               .arg(pid)
                               .arg(during);
    // The 60000 is a timeout in milliseconds: the call answers true only once the backend is gone,
    // and false raises the exception that ends the program.
    runAsAdmin(QStringLiteral("postgres"), {QStringLiteral("DO $body$ BEGIN %1"
                                                           "IF NOT pg_terminate_backend(%2, 60000) THEN "
                                                           "  RAISE EXCEPTION 'the connection did not end'; "
                                                           "END IF; "
                                                           "END $body$")
                                                .arg(waitForStatement)
                                                .arg(pid)});
}

QString TempDb::createDatabase() {
    // Tests run two at a time, each program in its own databases: the name holds the process and a count.
    static QAtomicInt counter;
    // The name goes unquoted into SQL, so hyphens are removed and letters lowered, as PostgreSQL
    // folds them: program Day-Sheet with pid 4711 gets t_daysheet_4711_0 first, then
    // t_daysheet_4711_1.
    const QString name = QStringLiteral("t_%1_%2_%3")
                             .arg(QCoreApplication::applicationName().toLower().remove(QLatin1Char('-')))
                             .arg(getpid())
                             .arg(counter.fetchAndAddRelaxed(1));
    runAsAdmin(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE %1").arg(name)});
    return name;
}

void TempDb::dropDatabase(const QString& name) {
    // Sent from the postgres database because a connection cannot drop the one it is in; FORCE
    // ends sessions a test left open.
    runAsAdmin(QStringLiteral("postgres"),
               {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)});
}

TempDb::TempDb() {
    if (onServer()) {
        serverDatabase_ = createDatabase();
        db_ = std::make_unique<Database>(*testServer(serverDatabase_));
    } else {
        db_ = std::make_unique<Database>(dir_.filePath(QStringLiteral("db.mdb")));
    }
    db_->open();
}

TempDb::~TempDb() {
    // Our own connection closes first, before the database is dropped or the temporary folder goes
    // with dir_.
    db_.reset();
    if (!serverDatabase_.isEmpty()) dropDatabase(serverDatabase_);
}

std::unique_ptr<Database> TempDb::connectAgain() const {
    // Decided by serverDatabase_, so the new connection reaches this object's data. It should be
    // gone before the TempDb is, which takes the data away.
    auto other = serverDatabase_.isEmpty() ? std::make_unique<Database>(path())
                                           : std::make_unique<Database>(*testServer(serverDatabase_));
    other->open();
    return other;
}

QString TempDb::location() const {
    return serverDatabase_.isEmpty() ? path() : testServer(serverDatabase_)->url();
}

QString TempDb::path() const {
    return serverDatabase_.isEmpty() ? dir_.filePath(QStringLiteral("db.mdb")) : QString();
}

// The three texts are pasted into the SQL as they are: a single quote in message must already be
// doubled, and on the server a % in it would be read as a RAISE placeholder. In SQLite the
// trigger's name is unique in the whole database, so only one table can be refused at a time
// there.
void TempDb::refuseInsert(Database& db, const QString& table, const QString& condition,
                          const QString& message) {
    if (!onServer()) {
        db.exec(QStringLiteral(
                    "CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN %2 BEGIN SELECT RAISE(ABORT, '%3'); END")
                    .arg(table, condition, message));
        return;
    }
    // OR REPLACE is needed because allowInserts() drops the trigger but leaves this function
    // behind. RETURN NEW lets other rows through; a null from a BEFORE trigger would silently skip
    // them.
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_%1() RETURNS trigger LANGUAGE plpgsql AS $$"
                           " BEGIN IF %2 THEN RAISE EXCEPTION '%3'; END IF; RETURN NEW; END $$")
                .arg(table, condition, message));
    db.exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION refuse_%1()")
            .arg(table));
}

void TempDb::allowInserts(Database& db, const QString& table) {
    // PostgreSQL names a trigger together with its table; SQLite needs the name alone.
    db.exec(onServer() ? QStringLiteral("DROP TRIGGER refuse ON %1").arg(table)
                          : QStringLiteral("DROP TRIGGER refuse"));
}

QString refusal(const std::function<void()>& action) {
    try {
        // Other exceptions pass on to the caller.
        action();
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

void noteSeeded(Database& db) {
    QList<int> workers;
    // Reads the ids through the seeding connection, so call this after the worker rows are
    // inserted.
    Query q = db.query(QStringLiteral("SELECT id FROM worker ORDER BY id"));
    while (q.next()) workers << q.value(0).toInt();
    db.note(Changes{RosterChange{workers, true}, RecordsChange{workers, {}, {}}});
}

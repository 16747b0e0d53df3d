// The payroll on a database server: setting up a new database, several clerks at once, and what the
// user is told when the server is away, drops the line or does not let him write.
#include <QtTest>

#include <atomic>
#include <thread>

#include "bonus/reward_records.h"
#include "settle/settlement.h"
#include "staff/workers.h"
#include "store/closing.h"
#include "store/database.h"
#include "store/file/schema.h"
#include "store/server_address.h"
#include "store/location.h"
#include "store/server/server_schema.h"
#include "store/server/server_transfer.h"
#include "store/worker_nodes.h"
#include "support/temp_db.h"

// Lets the optional address be a column of test data: addColumn() and QFETCH carry values by their
// meta type. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<ServerAddress>)

namespace {

// A database of its own on the test server for one test, dropped at the end.
struct ServerDb {
    // The database is created as the member is initialised. Declare a ServerDb before the Database
    // objects that connect to it: locals are destroyed in reverse order, so the connections close
    // before the drop, which PostgreSQL by default refuses while somebody is connected.
    QString name = TempDb::createDatabase();
    ~ServerDb() { TempDb::dropDatabase(name); }
    // Same server and database with just the user exchanged, so one test can connect as the owner
    // and as a clerk.
    ServerAddress address(const QString& user = QStringLiteral("postgres")) const {
        ServerAddress a = *TempDb::testServer(name);
        a.user = user;
        return a;
    }
};

// A login role of the test server, removed at the end; roles belong to the whole server.
struct Role {
    QString name;
    // The process id keeps two test runs on one server from creating the same role, as in
    // clerk_4711.
    explicit Role(const QString& base)
        : name(QStringLiteral("%1_%2").arg(base).arg(QCoreApplication::applicationPid())) {
        TempDb::runAsAdmin(QStringLiteral("postgres"), {QStringLiteral("CREATE ROLE %1 LOGIN").arg(name)});
    }
    // PostgreSQL does not drop a role that still holds grants, so a Role must be declared before
    // the ServerDb or TempDb in which it is granted anything; the database is then destroyed
    // first.
    ~Role() {
        // Its grants went with the test's database.
        TempDb::runAsAdmin(QStringLiteral("postgres"), {QStringLiteral("DROP ROLE IF EXISTS %1").arg(name)});
    }
};

// A small payroll in an embedded file, with what a copy could lose: workers added out of id order,
// amounts a little off their decimal text, a null method, quotes, several rows of one worker's day.
void makePayrollFile(const QString& path) {
    Database db(path);
    db.open();
    db.transaction([&] {
        db.exec(QStringLiteral("INSERT INTO worker_class VALUES (3, '车工'), (1, '包装')"));
        // Odd ids go to job type 3 and the even one, 2, to job type 1. Since the rows are inserted
        // as 5, 2, 9, 1, a copy that sorted them by id would show up in everyRow(), which reads in
        // row order.
        for (int id : {5, 2, 9, 1})
            db.exec(QStringLiteral("INSERT INTO worker VALUES (?, ?, ?)"),
                    {id, QStringLiteral("工人'%1").arg(id), id % 2 ? 3 : 1});
        Statement salary = db.prepare(QStringLiteral("INSERT INTO salary VALUES (?, ?, ?, ?, ?, ?, ?)"));
        // Forty days from 20 January to 28 February 2024 with three workers a day give 120 wage
        // rows, on both sides of the closed 31 January. Worker 1 gets none.
        for (int day = 0; day < 40; ++day) {
            const QDate date = QDate(2024, 1, 20).addDays(day);
            for (int id : {9, 5, 2}) {
                // Every seventh day, starting with the first, has a null method, which must not
                // come back as an empty text.
                const QVariant unt =
                    day % 7 == 0 ? QVariant()
                                 : QVariant(day % 2 ? QStringLiteral("计件") : QStringLiteral("按打"));
                // Rates such as 0.1 + 0.2 × 9 are left as binary arithmetic gives them, so
                // rounding on the way through a copy changes the last digits and is noticed.
                salary.run({date.toString(QStringLiteral("yyyyMMdd")).toInt(), id, unt, 0.1 + 0.2 * id,
                            3.0 + day, (0.1 + 0.2 * id) * (3.0 + day), date.toString(Qt::ISODate)});
            }
        }
        // The keys run 7, 2, 3, out of order like the workers, and -0.30000000000000004 needs 17
        // digits to survive.
        db.exec(QStringLiteral(
            "INSERT INTO JK VALUES (7, 5, 50, '2024-02-01', '全勤'), (2, 9, -12.5, '2024-02-01', ''),"
            " (3, 5, -0.30000000000000004, '2024-01-25', '迟到')"));
        // Advances, one carried over a period's end, and reasons that two of the records name.
        db.exec(QStringLiteral(
            "INSERT INTO advance VALUES (4, 9, 500, '2024-02-03', '预支'), (2, 9, -120.1, '2024-02-10', '结转'),"
            " (3, 9, 120.1, '2024-02-11', '上期结转')"));
        db.exec(QStringLiteral("INSERT INTO reason VALUES (2, '全勤奖', 50), (1, '迟到', NULL)"));
        db.exec(QStringLiteral("INSERT INTO jk_reason VALUES (7, 2), (3, 1)"));
        // A closed January and the log of it, stamped by the clerk who wrote it on his own computer.
        db.exec(QStringLiteral("INSERT INTO closing VALUES ('2024-01-31')"));
        db.exec(QStringLiteral(
            "INSERT INTO change_log VALUES ('2024-02-01 09:15:00', '会计甲', '结账', NULL, '2024-01-31', '结账日期',"
            " '', '2024-01-31'), ('2024-02-02 10:00:00', '会计甲', '当天录入', 5, '2024-02-02', '工作量', '3', '4')"));
        // A price list with a change of price, and a day of work lines.
        db.exec(QStringLiteral("INSERT INTO price_item VALUES (2, '01', '领子', 3, 0), (1, '02', '袖子', 0, 1)"));
        // Item 2 rises from 0.35 to 0.4 on 1 February.
        db.exec(QStringLiteral(
            "INSERT INTO price_rate VALUES (2, '2024-01-01', 0.35), (2, '2024-02-01', 0.4), (1, '2024-01-01', 0.5)"));
        // The amounts are quantity times rate: 300 × 0.4 = 120 and 0.1 × 0.5 = 0.05, the first at
        // the February price.
        db.exec(QStringLiteral("INSERT INTO work_line VALUES ('2024-02-02', 5, 1, 2, 300, 0.4, 120),"
                               " ('2024-02-02', 5, 2, 1, 0.1, 0.5, 0.05)"));
    });
}

// Every row of the payroll's tables in row order, dates as ISO text and numbers exactly.
QStringList everyRow(Database& db) {
    // Built so that a file and a server can be compared as plain lists: two payrolls are equal
    // when the lists are, including the order of rows within a table. The table's name leads each
    // line, which the restore test uses to find the log entries.
    QStringList out;
    for (const TableLayout& t : schema::tables()) {
        // The pay sheet table is working space of one connection and no part of the payroll a copy
        // has to keep.
        if (t.name == QLatin1String("temp_ffb")) continue;
        // The columns are named from the layout rather than taken with a star, so the server's
        // extra rowid column orders the rows without appearing in the result.
        Query q = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                               .arg(t.columns.join(QStringLiteral(", ")), t.name));
        while (q.next()) {
            QStringList cells{t.name};
            for (int c = 0; c < t.columns.size(); ++c) {
                const QVariant v = q.value(c);
                // Null is tested first, so it stays apart from an empty text. Seventeen
                // significant digits tell any two doubles apart, and a date that arrives as QDate
                // from one engine is written like the ISO text of the other.
                cells << (v.isNull()                        ? QStringLiteral("NULL")
                          : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                          : v.typeId() == QMetaType::QDate  ? v.toDate().toString(Qt::ISODate)
                                                            : v.toString());
            }
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// The settlement as its user would see it, plus the total with 17 digits, since the cells alone
// could hide a small difference. The period runs across the end of the closed January.
QStringList settlementTexts(Database& db) {
    const settle::Settlement s =
        settle::loadSettlement(db, allWorkersNode(), QDate(2024, 1, 1), QDate(2024, 2, 10), {});
    QStringList out;
    for (const settle::SettlementRow& r : s.rows) out << r.cells().join(QLatin1Char('|'));
    return out << QString::number(s.total, 'g', 17);
}

}  // namespace

// Tests against a real server. Where a test needs several roles or wants to prepare the database
// itself it takes a ServerDb, otherwise a TempDb with a connection ready. What the user would be
// told is collected with refusal() and searched for the words that matter, so the rest of a
// message can change freely.
class TestServer : public QObject {
    Q_OBJECT
private slots:
    // The third column is a word expected in the explanation. Empty means that nothing may be
    // said, even where no address results.
    void readsAddresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<ServerAddress>>("expected");
        QTest::addColumn<QString>("problem");
        const auto at = [](QString host, int port, QString db, QString user) {
            return std::optional<ServerAddress>(ServerAddress{host, port, db, user});
        };
        QTest::newRow("full") << "postgresql://clerk@db.example:5433/payroll"
                              << at("db.example", 5433, "payroll", "clerk") << "";
        QTest::newRow("default port")
            << "postgres://clerk@10.0.0.5/工资" << at("10.0.0.5", 5432, "工资", "clerk") << "";
        // A host that is a folder has its slashes written as %2F, because a plain slash would end
        // the host part: %2Ftmp%2Fpg becomes /tmp/pg.
        QTest::newRow("socket folder")
            << "postgresql://u@%2Ftmp%2Fpg:6000/p" << at("/tmp/pg", 6000, "p", "u") << "";
        // With nothing between the slashes, host and user come from the options after the question
        // mark, and the port falls back to 5432.
        QTest::newRow("host option") << "postgresql:///p?host=/run/pg&user=u" << at("/run/pg", 5432, "p", "u")
                                     << "";
        // The brackets keep the colons of the v6 address apart from the one before the port; they
        // are not part of the host.
        QTest::newRow("v6") << "postgresql://u@[::1]:7/p" << at("::1", 7, "p", "u") << "";
        // A path is no address and no mistake either: the result is empty and so is the
        // explanation, which tells it apart from a badly written address.
        QTest::newRow("file path") << "/home/clerk/db.mdb" << std::optional<ServerAddress>() << "";
        // A password is refused in both places it can be written, here after the user and in the
        // next row as an option.
        QTest::newRow("password") << "postgresql://u:secret@h/p" << std::optional<ServerAddress>() << "密码";
        QTest::newRow("password option")
            << "postgresql://u@h/p?password=secret" << std::optional<ServerAddress>() << "密码";
        QTest::newRow("no database") << "postgresql://u@h:5432" << std::optional<ServerAddress>()
                                     << "数据库名";
        // Ports end at 65535.
        QTest::newRow("bad port") << "postgresql://u@h:99999/p" << std::optional<ServerAddress>() << "端口";
    }

    void readsAddresses() {
        QFETCH(QString, text);
        QFETCH(std::optional<ServerAddress>, expected);
        QFETCH(QString, problem);
        QString said;
        const std::optional<ServerAddress> got = ServerAddress::fromUrl(text, &said);
        QCOMPARE(got, expected);
        // Holds in both directions: a row without an expected problem also fails if an explanation
        // is given.
        QVERIFY2(problem.isEmpty() ? said.isEmpty() : said.contains(problem), qPrintable(said));
        // What is written back reads as the same address.
        if (got) QCOMPARE(ServerAddress::fromUrl(got->url()), got);
    }

    // The first connect creates the tables, the second has to recognise them. The inner block
    // closes the first connection, so the second Database depends on what the server stored.
    void setsUpAnEmptyDatabaseOnceAndKeepsItsData() {
        ServerDb server;
        {
            Database db(server.address());
            db.open();
            QVERIFY(db.isWritable());
            QCOMPARE(db.scalar(QStringLiteral("SELECT version FROM payroll_version")).toInt(),
                     serverschema::kVersion);
            db.exec(QStringLiteral("INSERT INTO worker VALUES (1, '张伟', 0)"));
            QCOMPARE(db.location(), server.address().describe());
        }
        Database again(server.address());
        again.open();
        QCOMPARE(again.scalar(QStringLiteral("SELECT name_worker FROM worker")).toString(),
                 QStringLiteral("张伟"));
        // A second set-up would have added another version row.
        QCOMPARE(again.scalar(QStringLiteral("SELECT count(*) FROM payroll_version")).toInt(), 1);
    }

    void refusesDatabasesItCannotUse_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("expected");
        QTest::newRow("someone else's tables")
            << QStringList{"CREATE TABLE orders (id int)"} << "不是本程序的工资数据库";
        // This change and the dropped table below need a database that is already set up, which
        // the test sees from the statement not beginning with CREATE.
        QTest::newRow("a newer program's")
            << QStringList{"UPDATE payroll_version SET version = 99"} << "更新版本";
        QTest::newRow("a table dropped") << QStringList{"DROP TABLE JK"} << "缺少表 JK";
    }

    void refusesDatabasesItCannotUse() {
        QFETCH(QStringList, statements);
        QFETCH(QString, expected);
        ServerDb server;
        // The foreign table has to stand in a database without any payroll tables, so that case
        // skips the set-up. The other statements alter tables that must exist first.
        if (!statements.first().startsWith(QLatin1String("CREATE"))) {
            Database first(server.address());
            first.open();
        }
        TempDb::runAsAdmin(server.name, statements);
        Database db(server.address());
        const QString message = refusal([&] { db.open(); });
        QVERIFY2(message.contains(expected), qPrintable(message));
        // A refused database must not stay open, or later commands would work on it.
        QVERIFY(!db.isOpen());
    }

    // A database set up by the build before advances and reasons: the first connect adds their tables
    // and keeps every row; a clerk who may not create tables is told whom to ask, and nothing changes.
    void aFirstVersionDatabaseIsUpgradedInPlace() {
        Role clerk(QStringLiteral("clerk"));
        ServerDb server;
        {
            // Opening creates the current tables; the statements below then take away what version
            // 1 did not have. The row in JK is there to be found again after the upgrade.
            Database first(server.address());
            first.open();
            first.exec(QStringLiteral("INSERT INTO JK VALUES (1, 1, 50, '2024-02-01', '全勤')"));
        }
        // The order matters: PostgreSQL will not drop a function that a trigger of change_log
        // still uses, so the table goes first. The index change_log_by_worker goes with its table.
        // The clerk gets full rights on the rows but none to create tables.
        TempDb::runAsAdmin(server.name, {QStringLiteral("DROP TABLE advance"), QStringLiteral("DROP TABLE reason"),
                                         QStringLiteral("DROP TABLE jk_reason"),
                                         QStringLiteral("DROP INDEX salary_by_day_work"),
                                         QStringLiteral("DROP TABLE closing"), QStringLiteral("DROP TABLE change_log"),
                                         QStringLiteral("DROP FUNCTION change_log_stamp()"),
                                         QStringLiteral("DROP FUNCTION change_log_append_only()"),
                                         QStringLiteral("DROP TABLE work_line"), QStringLiteral("DROP TABLE price_rate"),
                                         QStringLiteral("DROP TABLE price_item"),
                                         QStringLiteral("UPDATE payroll_version SET version = 1"),
                                         QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN "
                                                        "SCHEMA public TO %1").arg(clerk.name)});
        {
            // Tried before the owner connects, while the database is still at version 1;
            // afterwards there would be nothing left to upgrade and the clerk would get in.
            Database refused(server.address(clerk.name));
            const QString message = refusal([&] { refused.open(); });
            QVERIFY2(message.contains(QStringLiteral("没有建表的权限")), qPrintable(message));
        }
        Database db(server.address());
        db.open();
        QCOMPARE(db.scalar(QStringLiteral("SELECT version FROM payroll_version")).toInt(), serverschema::kVersion);
        QCOMPARE(db.scalar(QStringLiteral("SELECT expn FROM JK")).toString(), QStringLiteral("全勤"));
        // One index belongs to a table that was there before and the other to a table the upgrade
        // creates; both must exist.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM pg_indexes"
                                          " WHERE indexname IN ('salary_by_day_work', 'change_log_by_worker')"))
                     .toInt(),
                 2);
        db.exec(QStringLiteral("INSERT INTO advance VALUES (1, 1, 500, '2024-02-03', '')"));
        // The version row is changed in place, not joined by a second one.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM payroll_version")).toInt(), 1);
        // The log came with its guards.
        QVERIFY(refusal([&] { db.exec(QStringLiteral("TRUNCATE change_log")); }).contains(QStringLiteral("权限")));
    }

    // A database of the build before work lines (version 4) gains their tables and the log's index by
    // worker at the first connect and keeps every row.
    void aDatabaseWithoutWorkLinesGainsTheirTables() {
        ServerDb server;
        {
            Database first(server.address());
            first.open();
            first.exec(QStringLiteral("INSERT INTO advance VALUES (1, 1, 500, '2024-02-03', '')"));
        }
        // The log itself stays and loses just its index, so the upgrade has to add an index to an
        // existing table.
        TempDb::runAsAdmin(server.name, {QStringLiteral("DROP TABLE work_line"), QStringLiteral("DROP TABLE price_rate"),
                                         QStringLiteral("DROP TABLE price_item"),
                                         QStringLiteral("DROP INDEX change_log_by_worker"),
                                         QStringLiteral("UPDATE payroll_version SET version = 4")});
        Database db(server.address());
        db.open();
        QCOMPARE(db.scalar(QStringLiteral("SELECT version FROM payroll_version")).toInt(), serverschema::kVersion);
        // The row written before the upgrade is still there; the insert that follows shows that
        // the new table takes rows.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM advance")).toInt(), 1);
        db.exec(QStringLiteral("INSERT INTO work_line VALUES ('2024-02-03', 1, 1, 1, 2, 0.5, 1)"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM work_line WHERE day = '2024-02-03'")).toInt(), 1);
        // section() keeps what follows the first bracket: of a definition ending in "(id, rowid)"
        // that is "id, rowid)". The check is on the columns and their order, not on how the server
        // words the rest.
        QCOMPARE(db.scalar(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = 'change_log_by_worker'"))
                     .toString()
                     .section(QLatin1Char('('), 1),
                 QStringLiteral("id, rowid)"));
    }

    // The role has been granted nothing and the database has no tables, so opening must fail while
    // it tries to create them. The message has to say what right is missing, point to the owner
    // and carry the server's own words as details.
    void anEmptyDatabaseNeedsAUserAllowedToSetItUp() {
        Role clerk(QStringLiteral("clerk"));
        ServerDb server;
        Database db(server.address(clerk.name));
        const QString message = refusal([&] { db.open(); });
        QVERIFY2(
            message.contains(QStringLiteral("没有建表的权限")) && message.contains(QStringLiteral("所有者")),
            qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("详细信息")), qPrintable(message));
    }

    void aReadOnlyRoleGivesTheReadOnlyMode() {
        Role reader(QStringLiteral("reader"));  // dropped after the database that holds its grants
        ServerDb server;
        {
            // The owner goes first because a reader could not create the tables, and because GRANT
            // ON ALL TABLES covers just the tables that exist when it runs.
            Database owner(server.address());
            owner.open();
            owner.exec(QStringLiteral("INSERT INTO worker VALUES (1, '张伟', 0)"));
        }
        TempDb::runAsAdmin(
            server.name,
            {QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(reader.name)});
        Database db(server.address(reader.name));
        db.open();
        // Opening succeeds without write rights; they are reported through isWritable() and the
        // warning instead of an error.
        QVERIFY(!db.isWritable());
        QVERIFY2(db.writeWarning().contains(QStringLiteral("只能查看")), qPrintable(db.writeWarning()));
        QCOMPARE(db.scalar(QStringLiteral("SELECT name_worker FROM worker")).toString(),
                 QStringLiteral("张伟"));
        // A write attempted all the same is refused with a message the user can read, not passed
        // off as done.
        const QString message = refusal([&] { addWorker(db, QStringLiteral("李萍"), 0); });
        QVERIFY2(message.contains(QStringLiteral("没有进行这项操作的权限")) &&
                     message.contains(QStringLiteral("详细信息")),
                 qPrintable(message));
        // The clerk's own pay sheet still works: it is a table of his connection.
        db.exec(QStringLiteral("INSERT INTO temp_ffb (xh) VALUES (1)"));
    }

    void aClerkAddsToTheChangeLogButCannotChangeOrDeleteIt_data() {
        QTest::addColumn<QString>("grant");
        // The administrator's chapter: the rights on the log alone, or every right on every table.
        QTest::newRow("as the guide says") << QStringLiteral(
            "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1;"
            "REVOKE UPDATE, DELETE, TRUNCATE ON change_log FROM %1");
        // Here the grants allow changing and deleting log rows, so the refusals expected below
        // must come from the guards in the database itself.
        QTest::newRow("every right") << QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1");
    }

    void aClerkAddsToTheChangeLogButCannotChangeOrDeleteIt() {
        QFETCH(QString, grant);
        Role clerk(QStringLiteral("clerk"));
        ServerDb server;
        {
            Database owner(server.address());
            owner.open();
        }
        // arg() fills in the role wherever %1 stands, and the split turns the text into single
        // statements: two for the first row of data, one for the second.
        TempDb::runAsAdmin(server.name, grant.arg(clerk.name).split(QLatin1Char(';')));
        Database db(server.address(clerk.name));
        db.open();
        // Adding a worker writes its own log entry, which gives the test a row to protect.
        const int id = addWorker(db, QStringLiteral("李萍"), 0);
        // The server stamps the role the clerk connected as.
        QCOMPARE(db.scalar(QStringLiteral("SELECT who || '|' || field FROM change_log")).toString(),
                 clerk.name + QStringLiteral("|添加员工"));
        for (const QString& sql : {QStringLiteral("UPDATE change_log SET who = 'x'"), QStringLiteral("DELETE FROM change_log"),
                                   QStringLiteral("TRUNCATE change_log")})
            QVERIFY2(refusal([&] { db.exec(sql); }).contains(QStringLiteral("没有进行这项操作的权限")), qPrintable(sql));
        // Nor may a clerk replace the log with a restore: it is refused whole.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("backup.mdb"));
        makePayrollFile(file);
        // The backup holds four workers and two log rows. The counts of 1 below show that neither
        // table was emptied or filled before the refusal.
        QVERIFY(refusal([&] { servertransfer::importFrom(db, file); }).contains(QStringLiteral("权限")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM change_log")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 1);
        QCOMPARE(id, 1);
    }

    // A host that is a path means a local socket, so a folder without a server fails at once
    // instead of waiting for a network timeout.
    void aServerThatIsDownIsNamedWithAdvice() {
        ServerAddress nowhere = *TempDb::testServer(QStringLiteral("payroll"));
        nowhere.host = QDir::tempPath() + QStringLiteral("/no-server-here");
        Database db(nowhere);
        const QString message = refusal([&] { db.open(); });
        QVERIFY2(message.startsWith(QStringLiteral("无法连接服务器")) &&
                     message.contains(QStringLiteral("详细信息")),
                 qPrintable(message));
    }

    void aConnectionKilledMidCommandWritesNothingAndIsOpenedAgain() {
        TempDb t;
        Database& db = t.db();
        // The server's process number identifies the connection: the test uses it to end this one
        // and later to see that a different one has taken its place.
        const int pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        // The connection has to be ended from another thread, as this one is blocked in the long
        // command. The command's text is passed along so that the ending can be timed to it.
        std::thread killer([pid] { TempDb::endConnection(pid, QStringLiteral("pg_sleep(10)")); });
        const QString message = refusal([&] {
            db.transaction([&] {
                // Sent before the line breaks and so already carried out inside the transaction;
                // the count of 0 further down shows that it was undone.
                db.exec(QStringLiteral("INSERT INTO worker VALUES (1, '张伟', 0)"));
                db.exec(QStringLiteral("SELECT pg_sleep(10)"));
            });
        });
        // Joined before the first check, because a failing check returns from the test and
        // destroying a thread that is still joinable ends the program.
        killer.join();
        QVERIFY2(message.contains(QStringLiteral("连接中断")) && message.contains(QStringLiteral("详细信息")),
                 qPrintable(message));
        // The next command connects again by itself and finds nothing of the broken transaction.
        QVERIFY(db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt() != pid);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 0);
        // A read on a connection dropped while idle is simply asked again.
        const int second = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        // Ended between commands this time. The read that follows must give its answer, not an
        // error: asking again is harmless because a read changes nothing.
        TempDb::endConnection(second);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 0);
    }

    // A server restarted since the last action: the connection is gone, but nothing of the save was
    // sent yet, so the save goes through on a new one instead of asking the clerk to try again.
    void theFirstSaveAfterTheServerDroppedTheConnectionGoesThrough() {
        // Differs from the test above in when the line breaks: there a transaction was under way
        // and had to be reported as failed, here the save has not begun.
        TempDb t;
        Database& db = t.db();
        const int pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        TempDb::runAsAdmin(QStringLiteral("postgres"), {QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)});
        addWorker(db, QStringLiteral("张伟"), 0);
        QVERIFY(db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt() != pid);
        // Exactly one worker: the save was neither lost nor carried out twice on the new
        // connection.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 1);
    }

    // A user who may only read can take no lock that keeps the clerks from saving.
    void aReaderCannotHoldUpTheWriters() {
        Role reader(QStringLiteral("reader"));
        ServerDb server;
        // Opened first, since this connection creates the tables that the grant below refers to.
        Database clerk(server.address());
        clerk.open();
        TempDb::runAsAdmin(
            server.name,
            {QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(reader.name)});
        Database viewer(server.address(reader.name));
        viewer.open();
        viewer.exec(QStringLiteral("BEGIN"));
        // What a reader can take: the table's read lock, and any advisory lock.
        viewer.exec(QStringLiteral("LOCK TABLE payroll_version IN ACCESS SHARE MODE"));
        // An advisory lock taken this way belongs to the session and outlives the ROLLBACK, so the
        // viewer still holds it when the clerk saves.
        viewer.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(serverschema::kSetUpLock));
        // The stronger lock must be refused to a reader. The error also aborts the viewer's
        // transaction and with it the read lock, which is why a new one is begun and the read lock
        // taken again.
        QVERIFY(!refusal([&] {
                     viewer.exec(QStringLiteral("LOCK TABLE payroll_version IN SHARE ROW EXCLUSIVE MODE"));
                 }).isEmpty());
        viewer.exec(QStringLiteral("ROLLBACK"));
        viewer.exec(QStringLiteral("BEGIN"));
        viewer.exec(QStringLiteral("LOCK TABLE payroll_version IN ACCESS SHARE MODE"));
        // If the save did have to wait for the viewer, it would fail after a second instead of
        // hanging the test.
        clerk.exec(QStringLiteral("SET lock_timeout = '1s'"));
        addWorker(clerk, QStringLiteral("张伟"), 0);
        QCOMPARE(clerk.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 1);
        viewer.exec(QStringLiteral("ROLLBACK"));
    }

    // The tables come from one description: both engines hold the same tables with the same columns in
    // the same order (the server's own row number and version table aside).
    void bothEnginesHoldTheSameTables() {
        QTemporaryDir dir;
        Database file(dir.filePath(QStringLiteral("db.mdb")));
        file.open();
        TempDb t;
        // Table names are compared in lower case, because PostgreSQL folds unquoted names: JK is
        // jk there. The columns keep the order in which the query returns them, so a different
        // order counts as a difference.
        auto tablesOf = [](Database& db, const QString& sql) {
            QMap<QString, QStringList> out;
            Query q = db.query(sql);
            while (q.next()) out[q.text(0).toLower()] << q.text(1);
            return out;
        };
        const auto onFile = tablesOf(file, QStringLiteral("SELECT m.name, p.name FROM sqlite_schema m,"
                                                          " pragma_table_info(m.name) p WHERE m.type = 'table'"
                                                          " ORDER BY m.name, p.cid"));
        const auto onServer = tablesOf(
            t.db(), QStringLiteral("SELECT table_name, column_name FROM information_schema.columns"
                                   " WHERE table_schema = current_schema() AND table_name <> 'payroll_version'"
                                   " AND column_name <> 'rowid' ORDER BY table_name, ordinal_position"));
        QCOMPARE(onServer, onFile);
        // Without this, two engines lacking the same table would still agree with each other.
        QCOMPARE(onFile.size(), int(schema::tables().size()));
    }

    // A day save and the log write their rows in one go: on the server as one array per column. Texts
    // that mean something inside such an array, an empty text beside a null, and doubles that differ in
    // the last binary digit arrive on both engines exactly as they were given, in their order.
    void rowsWrittenTogetherArriveExactlyOnBothEngines() {
        QTemporaryDir dir;
        Database file(dir.filePath(QStringLiteral("db.mdb")));
        file.open();
        TempDb t;
        // Quotes, backslashes, braces, the word NULL, the empty text, outer spaces and a line
        // break each have a meaning in an array literal, or are easily lost in one.
        const QStringList texts{QStringLiteral("a\"b"), QStringLiteral("C:\\新建\\"), QStringLiteral("{1,2}"),
                                QStringLiteral("NULL"), QString(QLatin1String("")), QStringLiteral(" 前后 "),
                                QStringLiteral("两行\n'单引号'")};
        // The third member names the key column. Left empty, as here, the rows are inserted; the
        // update below gives it.
        RowWrite log{QStringLiteral("change_log"),
                     {QStringLiteral("kind"), QStringLiteral("id"), QStringLiteral("day"), QStringLiteral("field"),
                      QStringLiteral("old_value"), QStringLiteral("new_value")},
                     {},
                     {}};
        // Nulls fall in different rows by column: id is null for even i, day for i = 0, 3 and 6.
        // Row 1 has id 1 and day 2026-12-02. Each text stands once as field and once as old_value,
        // moved by one, and new_value is an empty text throughout.
        for (int i = 0; i < texts.size(); ++i)
            log.rows.append({QStringLiteral("测试"), i % 2 ? QVariant(i) : QVariant(),
                             i % 3 ? QVariant(QStringLiteral("2026-12-0%1").arg(i + 1)) : QVariant(), texts[i],
                             texts[(i + 1) % texts.size()], QString(QLatin1String(""))});
        const QList<double> amounts{0.1 + 0.2, 1e-7, 123456789.125, -0.5, 2.675};
        RowWrite salary{QStringLiteral("salary"),
                        {QStringLiteral("ord"), QStringLiteral("id"), QStringLiteral("unt"),
                         QStringLiteral("salary_unt"), QStringLiteral("worknum"), QStringLiteral("salary_day"),
                         QStringLiteral("day")},
                        {},
                        {}};
        // The five rows share one date number and day and differ in id, so their order can be
        // followed by rowid.
        for (int i = 0; i < amounts.size(); ++i)
            salary.rows.append({20261201, i + 1, texts[i], amounts[i], amounts[(i + 1) % amounts.size()], 0.0,
                                QStringLiteral("2026-12-01")});
        // With rowid as the key, the same table is changed row by row: the last value of a row
        // selects it and the other two are written.
        RowWrite update{QStringLiteral("salary"),
                        {QStringLiteral("unt"), QStringLiteral("salary_day"), QStringLiteral("rowid")},
                        QStringLiteral("rowid"),
                        {}};
        // Reads six columns, the number both statements below select. A null is shown as <null>
        // here because one of the texts is the word NULL itself.
        auto read = [](Database& db, const QString& sql) {
            QStringList out;
            Query q = db.query(sql);
            while (q.next()) {
                QStringList row;
                for (int c = 0; c < 6; ++c) {
                    const QVariant v = q.value(c);
                    row << (v.isNull() ? QStringLiteral("<null>")
                            : v.typeId() == QMetaType::Double
                                ? QString::number(v.toDouble(), 'g', 17)
                                : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
                }
                out << row.join(QLatin1Char('|'));
            }
            return out;
        };
        QList<QStringList> results;
        for (Database* db : {&file, &t.db()}) {
            db->transaction([&] {
                db->writeRows(log);
                db->writeRows(salary);
                // The list is shared by the two rounds, and the row numbers read from the first
                // engine must not be used on the second.
                update.rows.clear();
                Query q = db->query(QStringLiteral("SELECT rowid FROM salary ORDER BY rowid"));
                // The texts go in from the end, so row 0 gets texts[6] and 0.30000000000000004 × 3
                // in place of what was inserted.
                for (int i = 0; q.next(); ++i)
                    update.rows.append({texts[texts.size() - 1 - i], amounts[i] * 3, q.value(0)});
                db->writeRows(update);
                db->note(RecordsChange::of({1}, QStringLiteral("2026-12-01")));
            });
            // Limited to this test's own kind, so other entries of the log do not enter the
            // comparison.
            results << read(*db, QStringLiteral("SELECT kind, id, day, field, old_value, new_value FROM change_log"
                                                 " WHERE kind = '测试' ORDER BY rowid")) +
                           read(*db, QStringLiteral("SELECT id, unt, salary_unt, worknum, salary_day, day FROM salary"
                                                    " ORDER BY rowid"));
        }
        QCOMPARE(results[1], results[0]);
        // Seven log rows and five wage rows. It keeps two equally incomplete results from passing
        // as equal.
        QCOMPARE(results[0].size(), int(texts.size() + amounts.size()));
        // Row 0 spelled out: id 1, the last text, 0.1 + 0.2, the second amount 1e-7 as 17 digits
        // show it, three times the first amount, and the day. The engines thus have to match the
        // given values, not just each other.
        const QString first = QStringLiteral("1|") + texts[6] +
                              QStringLiteral("|0.30000000000000004|9.9999999999999995e-08|0.90000000000000013|2026-12-01");
        QVERIFY2(results[0].contains(first), qPrintable(results[0].join(QLatin1Char('\n'))));
    }

    void aConflictIsRetriedAFewTimesThenReported() {
        TempDb t;
        Database& db = t.db();
        // 40001 is the standard state for a serialization failure. Raising it by hand gives the
        // conflict without a second connection that would have to be timed.
        const QString conflict = QStringLiteral(
            "DO $$ BEGIN RAISE EXCEPTION 'could not serialize access' USING ERRCODE = '40001'; END $$");
        int attempts = 0;
        db.transaction([&] {
            // The counter goes up with each run of the body, so the first run inserts id 1 and the
            // second id 2. That 2 alone remains shows that the failed run was rolled back before
            // the next.
            db.exec(QStringLiteral("INSERT INTO worker VALUES (?, 'x', 0)"), {++attempts});
            if (attempts == 1) db.exec(conflict);
        });
        QCOMPARE(attempts, 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT string_agg(CAST(id AS text), ',') FROM worker")).toString(),
                 QStringLiteral("2"));

        // Now the conflict comes back each time, so the engine's limit of attempts is reached and
        // the user is told.
        attempts = 0;
        const QString message = refusal([&] {
            db.transaction([&] {
                ++attempts;
                db.exec(QStringLiteral("DELETE FROM worker"));
                db.exec(conflict);
            });
        });
        QCOMPARE(attempts, db.engine().transactionAttempts());
        QVERIFY2(message.contains(QStringLiteral("重试")), qPrintable(message));
        // The worker from the first half is still there, so the DELETE of the last attempt was
        // undone as well.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 1);
    }

    // Two clerks on one database at the same moment, each on his own connection and thread.
    void twoClerksAtOnceKeepBothOfTheirWork() {
        ServerDb server;
        {
            // The tables are created before the threads start, so the test is about saving at once
            // and not about two set-ups meeting.
            Database setup(server.address());
            setup.open();
        }
        constexpr int kEach = 15;
        std::atomic<int> failures = 0;
        // The Database is made inside the thread because a Qt SQL connection may be used only from
        // the thread that created it.
        auto clerk = [&](int first) {
            Database db(server.address());
            db.open();
            for (int i = 0; i < kEach; ++i) {
                // An exception leaving a thread's function would end the program, so it is counted
                // here and judged after both threads have finished.
                try {
                    addWorker(db, QStringLiteral("工人%1").arg(first + i), 0);
                    // The records go to the numbers 100 to 114 and 200 to 214 and not to the ids
                    // addWorker() gives out. That makes 30 distinct ids in JK, while the workers
                    // themselves get 1 to 30.
                    rewards::addRecords(db, {first + i}, rewards::Kind::Reward, 5.0,
                                        QStringLiteral("2024-03-05"), QString());
                } catch (const DbError&) {
                    ++failures;
                }
            }
        };
        std::thread a(clerk, 100);
        std::thread b(clerk, 200);
        a.join();
        b.join();
        QCOMPARE(failures.load(), 0);
        Database db(server.address());
        db.open();
        // Every worker and every record is there once, and the first-gap ids are 1..30 with no gap.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) || '/' || min(id) || '/' || max(id) FROM worker"))
                     .toString(),
                 QStringLiteral("30/1/30"));
        // Thirty different ids with a highest record number of 30: neither clerk overwrote or
        // skipped a number the other was taking.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT count(DISTINCT id) || '/' || max(jkid) FROM JK")).toString(),
            QStringLiteral("30/30"));
    }

    void aPayrollMovesOntoTheServerAndBackUnchanged() {
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("db.mdb"));
        makePayrollFile(original);
        Database file(original);
        file.open();

        TempDb t;
        // A worker from before the restore. The comparison of rows below fails if this one
        // survives, since the file has no worker 77.
        t.db().exec(QStringLiteral("INSERT INTO worker VALUES (77, '旧的', 0)"));
        servertransfer::importFrom(t.db(), original);
        // The file's log arrives with its own stamps, and the restore itself is its last entry.
        QStringList onServer = everyRow(t.db());
        qsizetype lastLogged = -1;
        // everyRow() lists a table in row order, so the last line beginning with change_log is the
        // newest entry. It is taken out because the file does not have it; the rest must match the
        // file exactly.
        for (qsizetype i = 0; i < onServer.size(); ++i)
            if (onServer[i].startsWith(QStringLiteral("change_log|"))) lastLogged = i;
        QVERIFY(lastLogged >= 0);
        const QString restored = onServer.takeAt(lastLogged);
        QVERIFY2(restored.startsWith(QStringLiteral("change_log|")) && restored.contains(QStringLiteral("|恢复|")),
                 qPrintable(restored));
        QCOMPARE(onServer, everyRow(file));
        // The closing date comes along with the data, so January stays closed on the server.
        QCOMPARE(closing::closedThrough(t.db()), QDate(2024, 1, 31));
        QCOMPARE(settlementTexts(t.db()), settlementTexts(file));

        const QString back = dir.filePath(QStringLiteral("back.gzbk"));
        servertransfer::exportTo(t.db(), back);
        Database copy(back);
        copy.open();
        // Compared with the server and not with the first file: the export also has to carry the
        // log entry the restore added.
        QCOMPARE(everyRow(copy), everyRow(t.db()));
        QCOMPARE(settlementTexts(copy), settlementTexts(file));
        // The wages alone are 120 rows, so this shows that the comparisons above were not made
        // between empty or half-filled lists.
        QVERIFY(everyRow(copy).size() > 120);
    }

    void aRestoreWaitsUntilTheOthersHaveLeft() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("db.mdb"));
        makePayrollFile(source);
        TempDb t;
        t.db().exec(QStringLiteral("INSERT INTO worker VALUES (77, '旧的', 0)"));
        {
            // A second connection to the same database stands for another clerk and lasts until
            // the end of the block.
            const auto other = t.connectAgain();
            const QString message = refusal([&] { servertransfer::importFrom(t.db(), source); });
            QVERIFY2(message.contains(QStringLiteral("其他用户")) &&
                         message.contains(QStringLiteral("postgres（本机，varelt-payroll")),
                     qPrintable(message));
            // Still the one worker put in above: the restore was refused before it removed
            // anything.
            QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 1);
        }
        // The other clerk has closed the program.
        QTRY_VERIFY(servertransfer::otherConnections(t.db()).isEmpty());
        servertransfer::importFrom(t.db(), source);
        // The four workers of the file and not five, because worker 77 was replaced along with the
        // rest.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 4);
    }

    void aRestoreNamesOnlyWhatTheServerShowsOfOthers() {
        Role reader(QStringLiteral("reader"));  // dropped after the database that holds its grants
        TempDb t;
        // A TempDb tells its place as text, so the address is read back from that and the user
        // exchanged for the reader.
        ServerAddress address = *Location::read(t.location())->server();
        TempDb::runAsAdmin(
            address.database,
            {QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(reader.name)});
        address.user = reader.name;
        Database viewer(address);
        viewer.open();
        // The administrator's connection: to a user who is none, the server shows no address and no start.
        const QStringList others = servertransfer::otherConnections(viewer);
        // Just the administrator's connection is listed; the viewer's own is left out.
        QCOMPARE(others.size(), 1);
        // The name is still shown, while the words for this computer and for the starting time are
        // dropped along with the values the server withholds.
        QVERIFY2(others[0].startsWith(QStringLiteral("postgres（varelt-payroll")) &&
                     !others[0].contains(QStringLiteral("本机")) && !others[0].contains(QStringLiteral("起")),
                 qPrintable(others[0]));
    }

    void eachConnectionHasItsOwnPaySheetTable() {
        TempDb t;
        const auto other = t.connectAgain();
        t.db().exec(QStringLiteral("INSERT INTO temp_ffb (xh, workername) VALUES (1, '甲')"));
        // The number 1 is used on both connections on purpose: in one shared table the rows would
        // mix, and the two lists below would show it.
        other->exec(QStringLiteral("INSERT INTO temp_ffb (xh, workername) VALUES (1, '乙'), (2, '丙')"));
        QCOMPARE(
            t.db()
                .scalar(QStringLiteral("SELECT string_agg(workername, ',' ORDER BY rowid) FROM temp_ffb"))
                .toString(),
            QStringLiteral("甲"));
        QCOMPARE(
            other->scalar(QStringLiteral("SELECT string_agg(workername, ',' ORDER BY rowid) FROM temp_ffb"))
                .toString(),
            QStringLiteral("乙,丙"));
    }
};

// Runs without a graphical application, so no display is needed.
QTEST_GUILESS_MAIN(TestServer)
#include "test_server.moc"

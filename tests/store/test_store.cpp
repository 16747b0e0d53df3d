#include <QtTest>

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "store/database.h"
#include "store/schema.h"
#include "support/temp_db.h"

namespace {

QByteArray digest(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList columnsOf(Database& db, const QString& table) {
    QStringList out;
    Query q = db.query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (q.next()) out << q.text(0);
    return out;
}

// Builds a file with raw SQLite, outside the program's own connection.
void makeFile(const QString& path, const QStringList& statements) {
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        for (const QString& s : statements) QVERIFY2(q.exec(s), qPrintable(s));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

QStringList fullSchemaBut(const QString& table, const QString& replacement) {
    QStringList out;
    for (const TableLayout& t : schema::tables()) {
        if (t.name == table) {
            if (!replacement.isEmpty()) out << replacement;
            continue;
        }
        QStringList cols = t.columns;
        for (QString& c : cols) c = QLatin1Char('"') + c + QLatin1Char('"');
        out << QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, cols.join(QLatin1Char(',')));
    }
    return out;
}

}  // namespace

class TestStore : public QObject {
    Q_OBJECT
private slots:
    void createsMissingFileWithTablesInBindingOrder() {
        TempDb t;
        QVERIFY(QFile::exists(t.path()));
        for (const TableLayout& table : schema::tables()) QCOMPARE(columnsOf(t.db(), table.name), table.columns);
        // Inserting by position relies on the column order.
        t.db().exec(QStringLiteral("INSERT INTO salary VALUES (20110307, 1, ?, 2.5, 4, 10, '2011-03-07')"), {QStringLiteral("件")});
        Query q = t.db().query(QStringLiteral("SELECT ord, unt, salary_day, day FROM salary"));
        QVERIFY(q.next());
        QCOMPARE(q.integer(0), 20110307);
        QCOMPARE(q.text(1), QStringLiteral("件"));
        QCOMPARE(q.number(2), 10.0);
        QCOMPARE(q.text(3), QStringLiteral("2011-03-07"));
    }

    void opensWithSafeSettings() {
        TempDb t;
        QCOMPARE(t.db().scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        QCOMPARE(t.db().scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);  // FULL
        QCOMPARE(t.db().scalar(QStringLiteral("PRAGMA trusted_schema")).toInt(), 0);
        // Defensive mode refuses writes to the schema table.
        t.db().exec(QStringLiteral("PRAGMA writable_schema=ON"));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 t.db().exec(QStringLiteral("UPDATE sqlite_schema SET sql='' WHERE name='worker'")));
    }

    void refusesForeignFileAndLeavesItUntouched_data() {
        QTest::addColumn<QByteArray>("content");     // raw bytes, or empty to build with SQL
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("expected");       // part of the error text
        QTest::newRow("not a database") << QByteArray("工资表\nthis is a text file, not SQLite\n") << QStringList()
                                        << QStringLiteral("db.mdb");
        QTest::newRow("table missing") << QByteArray() << fullSchemaBut(QStringLiteral("JK"), QString())
                                       << QStringLiteral("缺少表 JK");
        QTest::newRow("column missing")
            << QByteArray()
            << fullSchemaBut(QStringLiteral("salary"),
                             QStringLiteral("CREATE TABLE salary (ord, id, unt, salary_unt, worknum, salary_day)"))
            << QStringLiteral("salary");
        QTest::newRow("columns out of order")
            << QByteArray()
            << fullSchemaBut(QStringLiteral("temp_ffb"),
                             QStringLiteral("CREATE TABLE temp_ffb (workername, xh, classname, worknum, bsc, jl, kf, real)"))
            << QStringLiteral("temp_ffb");
    }
    void refusesForeignFileAndLeavesItUntouched() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, statements);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        } else {
            makeFile(path, statements);
        }
        const QByteArray before = digest(path);
        const auto sizeBefore = QFileInfo(path).size();
        Database db(path);
        bool afterConnectRan = false;
        db.setAfterConnect([&] { afterConnectRan = true; });
        QString message;
        try {
            db.open();
        } catch (const DbError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("db.mdb")));
        QVERIFY(!db.isOpen());
        QVERIFY(!afterConnectRan);
        QCOMPARE(QFileInfo(path).size(), sizeBefore);
        QCOMPARE(digest(path), before);
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }

    void firstGapId_data() {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("expected");
        QTest::newRow("gap in the middle") << QList<int>{1, 2, 4} << 3;
        QTest::newRow("gap at the start") << QList<int>{2, 3} << 1;
        QTest::newRow("no rows") << QList<int>{} << 1;
        QTest::newRow("no gap") << QList<int>{1, 2, 3} << 4;
        QTest::newRow("inserted out of order") << QList<int>{4, 1, 2} << 3;
    }
    void firstGapId() {
        QFETCH(QList<int>, ids);
        QFETCH(int, expected);
        TempDb t;
        for (int id : ids) t.db().exec(QStringLiteral("INSERT INTO worker VALUES (%1, ?, 0)").arg(id), {QStringLiteral("某")});
        QCOMPARE(t.db().firstGapId(QStringLiteral("worker"), QStringLiteral("id")), expected);
    }

    void quotesRoundTripAsBoundValues() {
        TempDb t;
        const QString name = QStringLiteral("O'Brien \"老王\" '); DROP TABLE worker; --");
        t.db().exec(QStringLiteral("INSERT INTO worker VALUES (1, ?, 0)"), {name});
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT name_worker FROM worker WHERE name_worker = ?"), {name}).toString(), name);
    }

    void failingStatementCarriesEngineMessage() {
        TempDb t;
        QString message;
        try {
            t.db().exec(QStringLiteral("SELECT * FROM no_such_table"));
        } catch (const DbError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("no such table: no_such_table")), qPrintable(message));
    }

    void transactionIsAllOrNothing() {
        TempDb t;
        t.db().exec(QStringLiteral("INSERT INTO worker VALUES (1, 'a', 0)"));
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().transaction([&] {
            t.db().exec(QStringLiteral("INSERT INTO worker VALUES (2, 'b', 0)"));
            t.db().exec(QStringLiteral("INSERT INTO worker VALUES (1, 'duplicate id', 0)"));
        }));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 1);
        // The connection is usable afterwards and a later transaction commits.
        t.db().transaction([&] { t.db().exec(QStringLiteral("INSERT INTO worker VALUES (2, 'b', 0)")); });
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 2);
    }

    void closedOrPausedConnectionNeverReopensByItself() {
        TempDb t;
        t.db().exec(QStringLiteral("INSERT INTO worker VALUES (1, 'a', 0)"));
        t.db().close();
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().scalar(QStringLiteral("SELECT count(*) FROM worker")));
        QVERIFY(!t.db().isOpen());
        t.db().open();

        int reloads = 0;
        t.db().setAfterConnect([&] { ++reloads; });
        t.db().pause();
        QString message;
        try {
            t.db().exec(QStringLiteral("INSERT INTO worker VALUES (2, 'b', 0)"));
        } catch (const DbError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("正在备份、恢复或压缩")), qPrintable(message));
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().prepare(QStringLiteral("SELECT 1")));
        QVERIFY(!t.db().isOpen());
        QCOMPARE(reloads, 0);
        t.db().resume();
        QVERIFY(t.db().isOpen());
        QCOMPARE(reloads, 1);
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT count(*) FROM worker")).toInt(), 1);
    }

    void rowsComeBackInInsertionOrder() {
        // A first-gap id must not move a new worker ahead of older ones in the lists.
        TempDb t;
        for (int id : {5, 2, 9}) t.db().exec(QStringLiteral("INSERT INTO worker VALUES (%1, 'w', 0)").arg(id));
        QList<int> seen;
        Query q = t.db().query(QStringLiteral("SELECT * FROM worker"));
        while (q.next()) seen << q.integer(QStringLiteral("id"));
        QCOMPARE(seen, (QList<int>{5, 2, 9}));
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"

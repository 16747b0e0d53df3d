#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "bonus/reward_records.h"
#include "daily/day_document.h"
#include "maint/maintenance.h"
#include "staff/job_types.h"
#include "staff/roster.h"
#include "staff/workers.h"
#include "store/database.h"
#include "store/payroll_file.h"

// Every write that commits tells the pages once what it changed; a refused one tells them nothing.

namespace {

QString ids(const QList<int>& workers) {
    QStringList parts;
    for (int id : workers) parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// Job types 车工 (1) and 钳工 (2); workers 1 and 2 are 车工, 3 is 钳工. Worker 1 and 2 have wages on
// 2024-03-05; reward 1 is worker 1's on 2024-03-05, reward 2 worker 3's on 2024-04-01.
struct Fixture {
    QTemporaryDir dir;
    PayrollFile file{dir.filePath(QStringLiteral("db.mdb"))};
    Maintenance maintenance{file};
    QStringList heard;

    Fixture() {
        file.setCheckDelay(60000);
        file.open();
        for (const char* sql :
             {"INSERT INTO worker_class VALUES (1, '车工'), (2, '钳工')",
              "INSERT INTO worker VALUES (1, '张三', 1), (2, '李四', 1), (3, '王五', 2)",
              "INSERT INTO salary VALUES (1, 1, '计件', 2, 10, 20, '2024-03-05'), (1, 2, '计件', 2, 5, 10, "
              "'2024-03-05')",
              "INSERT INTO JK VALUES (1, 1, 50, '2024-03-05', '全勤'), (2, 3, -20, '2024-04-01', '迟到')"})
            db().exec(QString::fromUtf8(sql));
        // A copy of this file to restore from, taken before anything listens.
        QFile::copy(file.path(), sourcePath());
        QObject::connect(&file, &PayrollFile::rosterChanged, [this](const RosterChange& c) {
            heard << QStringLiteral("roster %1%2").arg(ids(c.workers), c.jobTypes ? " job types" : "");
        });
        QObject::connect(&file, &PayrollFile::recordsChanged, [this](const RecordsChange& c) {
            heard << QStringLiteral("records %1 %2..%3")
                         .arg(ids(c.workers), c.first.toString(Qt::ISODate), c.last.toString(Qt::ISODate));
        });
        QObject::connect(&file, &PayrollFile::fileReplaced, [this] { heard << QStringLiteral("file"); });
    }
    Database& db() { return file.db(); }
    QString sourcePath() const { return dir.filePath(QStringLiteral("copy.mdb")); }
};

using Write = std::function<void(Fixture&)>;

struct Case {
    const char* name;
    Write write;
    QString heard;  // what the pages hear, empty: nothing
    // Makes the write fail part-way: a trigger that refuses one of its statements, or a failing step.
    Write refuse;
};

Write refusing(const char* trigger) {
    return [trigger](Fixture& f) {
        f.db().exec(QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, '注入的错误'); END")
                        .arg(QString::fromUtf8(trigger)));
    };
}

// A worker and a record as the pages show them, read from the file.
ShownWorker shownWorker(Database& db, int id) {
    Query q = db.query(QStringLiteral("SELECT name_worker, coalesce(class_name, '') FROM worker"
                                      " LEFT JOIN worker_class ON worker.class_worker = worker_class.class_id"
                                      " WHERE worker.id = ?"),
                       {id});
    if (!q.next()) return {};
    return {id, q.text(0), q.text(1)};
}

rewards::Record recordOf(Database& db, int jkid) {
    Query q = db.query(QStringLiteral("SELECT id, money, jkdate, expn FROM JK WHERE jkid = ?"), {jkid});
    if (!q.next()) return {};
    return {jkid,      q.integer(0), {}, q.isNull(1) ? std::nullopt : std::optional<double>(q.number(1)),
            q.text(2), q.text(3), false, 0, {}};
}

void saveDay(Fixture& f, int worker, const QString& wage) {
    DayDocument day(f.db());
    day.load(QDate(2024, 3, 5));
    DaySheet& sheet = day.sheet();
    const int k = int(sheet.workerIds().indexOf(worker));
    sheet.setColumn(DaySheet::ColSalaryDay, {k}, {parseAmount(wage)});
    day.save();
}

const QList<Case>& cases() {
    static const QList<Case> all = {
        {"add a worker", [](Fixture& f) { addWorker(f.db(), QStringLiteral("新人"), 1); }, "roster 4",
         refusing("BEFORE INSERT ON worker")},
        {"rename and move a worker",
         [](Fixture& f) { updateWorker(f.db(), shownWorker(f.db(), 2), QStringLiteral("李四四"), 2); },
         "roster 2",
         // The rename goes through; the move is refused, and the rename is rolled back with it.
         refusing("BEFORE UPDATE OF class_worker ON worker")},
        {"delete workers",
         [](Fixture& f) {
             deleteWorkers(f.db(), {shownWorker(f.db(), 3), shownWorker(f.db(), 1)});
         },
         // Both have rows: they are kept as former workers.
         "roster 1,3", refusing("BEFORE INSERT ON worker_left WHEN NEW.id = 1")},
        {"save job types, one removed",
         [](Fixture& f) {
             saveJobTypes(f.db(), {{1, QStringLiteral("车工")}, {0, QStringLiteral("焊工")}}, {2});
         },
         "roster 3 job types", refusing("BEFORE INSERT ON worker_class")},
        {"save a day", [](Fixture& f) { saveDay(f, 2, QStringLiteral("12")); },
         "records 2 2024-03-05..2024-03-05", refusing("BEFORE UPDATE ON salary")},
        {"save a day with a new row and one emptied",
         [](Fixture& f) {
             DayDocument day(f.db());
             day.load(QDate(2024, 3, 5));
             DaySheet& sheet = day.sheet();
             sheet.clear({int(sheet.workerIds().indexOf(1))});
             sheet.setColumn(DaySheet::ColSalaryDay, {int(sheet.workerIds().indexOf(3))}, {Amount(7)});
             day.save();
         },
         "records 1,3 2024-03-05..2024-03-05", refusing("BEFORE INSERT ON salary")},
        {"save a day nobody changed", [](Fixture& f) { saveDay(f, 2, QStringLiteral("10")); }, "", {}},
        {"add rewards",
         [](Fixture& f) {
             rewards::addRecords(f.db(), {3, 1}, rewards::Kind::Reward, 5.0,
                                 QStringLiteral("2024-05-01"), QStringLiteral("加班"));
         },
         "records 1,3 2024-05-01..2024-05-01", refusing("BEFORE INSERT ON JK WHEN NEW.id = 1")},
        {"edit a record",
         [](Fixture& f) {
             rewards::editRecord(f.db(), recordOf(f.db(), 2), -30.0, QStringLiteral("旷工"));
         },
         "records 3 2024-04-01..2024-04-01", refusing("BEFORE UPDATE ON JK")},
        {"delete records",
         [](Fixture& f) {
             rewards::deleteRecords(f.db(), {recordOf(f.db(), 2), recordOf(f.db(), 1)});
         },
         "records 1,3 2024-03-05..2024-04-01", refusing("BEFORE DELETE ON JK WHEN OLD.jkid = 2")},
        {"restore", [](Fixture& f) { f.maintenance.restore(f.sourcePath()); }, "file",
         [](Fixture& f) { QFile::resize(f.sourcePath(), 100); }},
        {"compact", [](Fixture& f) { f.maintenance.compact(); }, "file",
         [](Fixture& f) {
             // A folder holds the name of the compact copy, and the compaction may not remove it.
             QDir(f.dir.path()).mkpath(QStringLiteral("db_temp.mdb/kept"));
         }},
        {"backup",
         [](Fixture& f) { f.maintenance.backup(f.dir.filePath(QStringLiteral("b.gzbk"))); },
         "",
         {}},
    };
    return all;
}

QString digest(Database& db) {
    QStringList rows;
    for (const char* table : {"worker", "worker_class", "salary", "JK"}) {
        Query q = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromLatin1(table)));
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 7; ++c) cells << q.text(c);
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows.join(QLatin1Char('\n'));
}

}  // namespace

class TestWriteSignals : public QObject {
    Q_OBJECT
private slots:
    // Run by hand as under ctest: every writing transaction of every test is checked for its note.
    void initTestCase() { qputenv("PAYROLL_CHECK_NOTES", "1"); }

    // The guard that holds for a write nobody added to the table above: a transaction that changes the
    // payroll's rows and notes nothing fails and leaves the file as it was.
    void aTransactionThatWritesAndNotesNothingFails() {
        Fixture f;
        const QString rename = QStringLiteral("UPDATE worker SET name_worker = '张三丰' WHERE id = 1");
        auto failure = [&](const std::function<void()>& body) {
            try {
                f.db().transaction(body);
            } catch (const DbError& e) {
                return e.message();
            }
            return QString();
        };
        QVERIFY(!failure([&] { f.db().exec(rename); }).isEmpty());
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT name_worker FROM worker WHERE id = 1")).toString(),
                 QStringLiteral("张三"));
        // The pay sheet's own table is no payroll data: filling it says nothing to the pages.
        QCOMPARE(failure([&] { f.db().exec(QStringLiteral("INSERT INTO temp_ffb (xh) VALUES (1)")); }), QString());
        QCOMPARE(failure([&] {
                     f.db().exec(rename);
                     f.db().note(RosterChange{{1}, false});
                 }),
                 QString());
        QCOMPARE(f.heard, QStringList{QStringLiteral("roster 1")});
    }

    void everyWriteSignalsOnceWhatItChanged_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i) QTest::newRow(cases()[i].name) << i;
    }
    void everyWriteSignalsOnceWhatItChanged() {
        QFETCH(int, index);
        const Case& c = cases()[index];
        Fixture f;
        c.write(f);
        QCOMPARE(f.heard, c.heard.isEmpty() ? QStringList() : QStringList{c.heard});
    }

    void aRefusedWriteSignalsNothing_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            if (cases()[i].refuse) QTest::newRow(cases()[i].name) << i;
    }
    void aRefusedWriteSignalsNothing() {
        QFETCH(int, index);
        const Case& c = cases()[index];
        Fixture f;
        c.refuse(f);
        const QString before = digest(f.db());
        QVERIFY_THROWS_EXCEPTION(DbError, c.write(f));
        QCOMPARE(f.heard, QStringList());
        QCOMPARE(digest(f.db()), before);
        // The next write that commits is heard alone, without what the refused one had noted.
        f.db().exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        rewards::editRecord(f.db(), recordOf(f.db(), 1), 60.0, QString());
        QCOMPARE(f.heard, QStringList{QStringLiteral("records 1 2024-03-05..2024-03-05")});
    }

    void settlementPeriodsSeeOnlyTheirChanges_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("touches");
        // A change over 2024-03-05 .. 2024-04-01.
        QTest::newRow("period before") << "2024-01-01"
                                       << "2024-03-04" << false;
        QTest::newRow("ends on its first day") << "2024-01-01"
                                               << "2024-03-05" << true;
        QTest::newRow("inside it") << "2024-03-10"
                                   << "2024-03-20" << true;
        QTest::newRow("starts on its last day") << "2024-04-01"
                                                << "2024-04-30" << true;
        QTest::newRow("period after") << "2024-04-02"
                                      << "2024-04-30" << false;
    }
    void settlementPeriodsSeeOnlyTheirChanges() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, touches);
        RecordsChange change = RecordsChange::of({1}, QStringLiteral("2024-04-01"));
        change.merge(RecordsChange::of({3}, QStringLiteral("2024-03-05")));
        QCOMPARE(change.touches(QDate::fromString(first, Qt::ISODate), QDate::fromString(last, Qt::ISODate)),
                 touches);
        // A stored date that is no date could lie in any period.
        change.merge(RecordsChange::of({2}, QStringLiteral("3月5日")));
        QVERIFY(change.touches(QDate::fromString(first, Qt::ISODate), QDate::fromString(last, Qt::ISODate)));
        QCOMPARE(change.workers, QList<int>({1, 2, 3}));
    }
};

QTEST_GUILESS_MAIN(TestWriteSignals)
#include "test_write_signals.moc"

/*
 * Checks how job type ids are counted and handed out at the limit of 1000. The counting and
 * checking functions are run on plain row lists without a database. The save is run on a temporary
 * one, first with one new row too many, which must throw and change nothing, then with a number
 * that fits. Rows with id 0 stand for new job types that still need an id.
 */
#include <QtTest>

#include "staff/job_types.h"
#include "store/database.h"
#include "support/temp_db.h"

namespace {

// Takes each id from 1 to the limit, so row index i holds id i + 1.
QVector<JobTypeRow> thousand() {
    QVector<JobTypeRow> rows;
    for (int id = 1; id <= kMaxJobTypeId; ++id) rows.push_back({id, QStringLiteral("T%1").arg(id)});
    return rows;
}

// Read in rowid order, not by id, so a row deleted and inserted again would show up as a changed
// order as well.
QStringList stored(Database& db) {
    QStringList out;
    Query q = db.query(QStringLiteral("SELECT class_id, class_name FROM worker_class ORDER BY rowid"));
    while (q.next()) out << QStringLiteral("%1|%2").arg(q.integer(0)).arg(q.text(1));
    return out;
}

}  // namespace

// The id limit of job types; the dialog tests cover the rest of the pass.
class TestJobTypes : public QObject {
    Q_OBJECT
private slots:
    void freeIds_data();
    void freeIds();
    void runningOutWritesNothing();
};

void TestJobTypes::freeIds_data() {
    QTest::addColumn<QVector<JobTypeRow>>("rows");
    QTest::addColumn<int>("free");
    QTest::addColumn<int>("fault");

    QTest::newRow("empty") << QVector<JobTypeRow>() << 1000 << int(JobTypeFault::None);
    // Two ids are taken and the new row will need a third: 1000 - 2 - 1 = 997.
    QTest::newRow("two stored, one new")
        << QVector<JobTypeRow>{{1, "a"}, {7, "b"}, {0, "c"}} << 997 << int(JobTypeFault::None);
    // Zero free ids is not a fault as long as no row is waiting for one.
    QTest::newRow("all taken") << thousand() << 0 << int(JobTypeFault::None);
    QVector<JobTypeRow> over = thousand();
    over.push_back({0, QStringLiteral("new")});
    // The count goes below zero to show the shortage: 1000 - 1000 - 1 = -1.
    QTest::newRow("one new row too many") << over << -1 << int(JobTypeFault::Full);
    // An id written into the file from outside the range takes no place from 1 to 1000.
    QVector<JobTypeRow> outside = thousand();
    outside[0].id = 5000;
    // Row 0 gave up id 1 for 5000, so 999 places are taken and one is free.
    QTest::newRow("an id outside the range") << outside << 1 << int(JobTypeFault::None);
}

void TestJobTypes::freeIds() {
    QFETCH(QVector<JobTypeRow>, rows);
    QFETCH(int, free);
    QFETCH(int, fault);
    QCOMPARE(freeJobTypeIds(rows), free);
    QCOMPARE(int(checkJobTypes(rows).kind), fault);
}

void TestJobTypes::runningOutWritesNothing() {
    TempDb t;
    Database& db = t.db();
    // Puts all the inserts into a single commit.
    db.transaction([&] {
        for (const JobTypeRow& r : thousand())
            db.exec(QStringLiteral("INSERT INTO worker_class VALUES (%1, ?)").arg(r.id), {r.name});
        db.exec(QStringLiteral("INSERT INTO worker VALUES (1, 'a', 3)"));
    });
    const QStringList before = stored(db);

    // Job type 3 deleted and renamed rows come before the new rows that find no id.
    QVector<JobTypeRow> rows = thousand();
    // Index 2 is job type 3. That leaves 999 stored rows and one free id for the two new rows
    // pushed below.
    rows.removeAt(2);
    rows[0].name = QStringLiteral("renamed");
    rows.push_back({0, QStringLiteral("x")});
    rows.push_back({0, QStringLiteral("y")});
    QString message;
    // If nothing is thrown the message stays empty and the comparison after the block fails.
    try {
        saveJobTypes(db, rows, {3});
    } catch (const DbError& e) {
        message = e.message();
    }
    QCOMPARE(message, jobTypesFullMessage());
    QCOMPARE(stored(db), before);
    // The worker of the deleted type keeps class 3, so the unclassifying was undone or never
    // began.
    QCOMPARE(db.scalar(QStringLiteral("SELECT class_worker FROM worker")).toInt(), 3);

    // One new row fits into the id freed in the same pass.
    rows.removeLast();
    // The same rows can be saved again because the failed call left nothing behind. The result
    // lists the ids given to new rows, here the 3 that was just freed.
    QCOMPARE(saveJobTypes(db, rows, {3}), QVector<int>{3});
    QCOMPARE(db.scalar(QStringLiteral("SELECT class_name FROM worker_class WHERE class_id=3")).toString(),
             QStringLiteral("x"));
    // The worker goes to 0 even though id 3 exists again under another name.
    QCOMPARE(db.scalar(QStringLiteral("SELECT class_worker FROM worker")).toInt(), 0);
}

// Nothing here creates a widget, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestJobTypes)
#include "test_job_types.moc"

// Reward and penalty records without a window: adding, editing, deleting, keys and the list's read.
#include <QtTest>

#include <cmath>
#include <functional>

#include "bonus/reward_records.h"
#include "core/amount.h"
#include "store/database.h"
#include "support/test_support.h"

namespace {

using rewards::Kind;

// Every record as "jkid|id|money|typeof(money)|jkdate|expn|typeof(expn)", by key.
QStringList stored(Database& db) {
    QStringList rows;
    // typeof tells a number from a text of the same look: -50 stored either way would read the
    // same through q.text. Sorting by key lets a test skip known rows by position.
    Query q = db.query(QStringLiteral(
        "SELECT jkid, id, money, typeof(money), jkdate, expn, typeof(expn) FROM JK ORDER BY jkid"));
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < 7; ++c) cells << q.text(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Fills the table with the given keys and otherwise equal rows of worker 1. An empty list leaves
// the table empty.
void insertKeys(Database& db, const QVector<int>& keys) {
    for (int k : keys) db.exec(QStringLiteral("INSERT INTO JK VALUES (?, 1, 5, '2024-01-01', '')"), {k});
}

}  // namespace

namespace {

// A record as the list shows it, read from the file.
rewards::Record recordOf(Database& db, int jkid) {
    // Builds the record from the row's current values, because editing and deleting take a whole
    // record and not just a key. Call it again after a change, or the record describes the row as
    // it was.
    Query q = db.query(QStringLiteral("SELECT id, money, jkdate, expn FROM JK WHERE jkid = ?"), {jkid});
    // A key that is not on file gives a default record, not an error.
    if (!q.next()) return {};
    // Filled by position, so the order must match the struct. A NULL amount becomes nullopt and
    // stays distinct from 0; the worker name is left empty, and no reason is set.
    return {jkid,      q.integer(0), {}, q.isNull(1) ? std::nullopt : std::optional<double>(q.number(1)),
            q.text(2), q.text(3), false, 0, {}};
}

}  // namespace

// Calls the record functions directly, without the dialog in between. Each test opens a TempDb of
// its own, so keys and rows start from a known state.
class TestRewardRecords : public QObject {
    Q_OBJECT
private slots:
    // With 1, 2 and 4 taken, three new records get the gap 3 and then 5 and 6. The keys go out in
    // the order the workers are given, so worker 7 has 3, worker 3 has 5 and worker 9 has 6.
    void penaltyForThreeWorkersTakesTheSmallestFreeKeys() {
        TempDb t;
        insertKeys(t.db(), {1, 2, 4});
        const QVector<int> keys = rewards::addRecords(t.db(), {7, 3, 9}, Kind::Penalty, 50.0,
                                                      QStringLiteral("2024-03-05"), QStringLiteral("迟到"));
        QCOMPARE(keys, (QVector<int>{3, 5, 6}));
        // The amount is a number on file: stored as text it would rank above every number.
        QCOMPARE(stored(t.db()).mid(2),
                 (QStringList{"3|7|-50|real|2024-03-05|迟到|text", "4|1|5|real|2024-01-01||text",
                              "5|3|-50|real|2024-03-05|迟到|text", "6|9|-50|real|2024-03-05|迟到|text"}));
    }

    // The table for the test of the same name: each row is one run, and the column names and types
    // must match its QFETCH lines.
    void signOfTheStoredAmount_data() {
        QTest::addColumn<bool>("penalty");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("money");
        QTest::newRow("reward") << false << "12.5" << 12.5;
        QTest::newRow("reward of 0 stays 0") << false << "0" << 0.0;
        QTest::newRow("penalty made negative") << true << "50" << -50.0;
        // Simply negating 0 would give the floating-point value -0, which the test below rules
        // out.
        QTest::newRow("penalty of 0 gets no sign") << true << "0.0" << 0.0;
        // A penalty takes its size from the number and is then made negative, so -8 stays -8 and
        // is not flipped to 8.
        QTest::newRow("penalty typed negative stays negative") << true << "-8" << -8.0;
        QTest::newRow("point at the end") << false << "7." << 7.0;
    }
    void signOfTheStoredAmount() {
        QFETCH(bool, penalty);
        QFETCH(QString, typed);
        QFETCH(double, money);
        TempDb t;
        // Goes the whole way from the typed text through the parser to the file. The kind is
        // applied on adding; the parser knows nothing of it.
        rewards::addRecords(t.db(), {1}, penalty ? Kind::Penalty : Kind::Reward, parseSignedAmount(typed),
                            QStringLiteral("2024-03-05"), QString());
        const double stored = t.db().scalar(QStringLiteral("SELECT money FROM JK")).toDouble();
        // This comparison treats -0.0 and 0.0 as equal, so it cannot catch a stored minus zero;
        // the sign bit is compared separately for that reason.
        QCOMPARE(stored, money);
        // No "-0" on file, and an empty explanation is an empty text, not NULL.
        QCOMPARE(std::signbit(stored), money < 0);
        // QString() is a null string, the case most likely to end up as NULL, so the column type
        // is checked and not just its content.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT typeof(expn) FROM JK")).toString(),
                 QStringLiteral("text"));
    }

    void editReplacesAmountAndExplanationOnly() {
        TempDb t;
        t.db().exec(QStringLiteral("INSERT INTO JK VALUES (4, 2, -50, '2024-03-05', '迟到')"));
        // The record was a penalty of 50 and becomes 60: an edit takes the sign as given. Key 4,
        // worker 2 and the date must come through unchanged.
        rewards::editRecord(t.db(), recordOf(t.db(), 4), 60.0, QStringLiteral("补发"));
        QCOMPARE(stored(t.db()), QStringList{"4|2|60|real|2024-03-05|补发|text"});
        // The record is read afresh, since the first edit changed the row. The explanation is
        // cleared here and must be stored as empty text.
        rewards::editRecord(t.db(), recordOf(t.db(), 4), -6.0, QString());
        QCOMPARE(stored(t.db()), QStringList{"4|2|-6|real|2024-03-05||text"});
    }

    // Empty and blank input share a message that asks for an amount; the other cases are quoted
    // back as typed, so the user sees what was refused.
    void amountsThatAreNoNumbersAreRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "请输入金额。";
        QTest::newRow("blanks") << "  "
                                << "请输入金额。";
        QTest::newRow("lone minus left by removing the digits") << "-"
                                                                << "“-”不是有效的数字";
        QTest::newRow("lone point") << "."
                                    << "“.”不是有效的数字";
        QTest::newRow("letters") << "5元"
                                 << "“5元”不是有效的数字";
        QTest::newRow("two points") << "1.2.3"
                                    << "“1.2.3”不是有效的数字";
        QTest::newRow("two signs") << "--5"
                                   << "“--5”不是有效的数字";
        QTest::newRow("sign behind") << "5-"
                                     << "“5-”不是有效的数字";
        // Qt's own number conversion reads 1e3 as 1000, so this form has to be refused explicitly.
        QTest::newRow("exponent") << "1e3"
                                  << "“1e3”不是有效的数字";
    }
    void amountsThatAreNoNumbersAreRefused() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // Stays empty if nothing is thrown, so an amount accepted by mistake fails the comparison
        // at the end. An exception of another type is not caught and fails the test as well.
        QString said;
        try {
            parseSignedAmount(typed);
        } catch (const AmountError& e) {
            said = e.message();
        }
        QCOMPARE(said, message);
    }

    // Adding for several workers is all or nothing. The third of four inserts fails here, and the
    // two before it must vanish with it.
    void failurePartWayStoresNothing() {
        TempDb t;
        insertKeys(t.db(), {2});
        // The third worker's insert is refused by the engine, after two went in.
        TempDb::refuseInsert(t.db(), QStringLiteral("JK"), QStringLiteral("NEW.id = 30"),
                             QStringLiteral("refused"));
        // The engine's own text has to come through in the message, so the check looks for the
        // word given to refuseInsert.
        const QString message = refusal([&] {
            rewards::addRecords(t.db(), {10, 20, 30, 40}, Kind::Reward, 5.0,
                                QStringLiteral("2024-03-05"), QString());
        });
        QVERIFY2(message.contains(QStringLiteral("refused")), qPrintable(message));
        // Only the starting record with key 2 is left; without a rollback workers 10 and 20 would
        // make it 3.
        QCOMPARE(stored(t.db()).size(), 1);
        // Once the fault is gone, adding again gives each worker one record.
        TempDb::allowInserts(t.db(), QStringLiteral("JK"));
        // The keys start at 1 again and step over the taken 2, which shows that the failed attempt
        // used up none.
        QCOMPARE(rewards::addRecords(t.db(), {10, 20, 30, 40}, Kind::Reward, 5.0,
                                     QStringLiteral("2024-03-05"), QString()),
                 (QVector<int>{1, 3, 4, 5}));
        // Four different workers over four rows. Rows left from the failed attempt would give 4/6.
        // The limit id >= 10 keeps out the starting record, which belongs to worker 1.
        QCOMPARE(
            t.db()
                .scalar(QStringLiteral("SELECT count(DISTINCT id) || '/' || count(*) FROM JK WHERE id >= 10"))
                .toString(),
            QStringLiteral("4/4"));
    }

    // Each row gives the keys in use, how many are wanted and the result. Free keys are the
    // smallest unused ones from 1 up, in rising order.
    void freeKeys_data() {
        QTest::addColumn<QVector<int>>("used");
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("empty table") << QVector<int>{} << 2 << QVector<int>{1, 2};
        QTest::newRow("one gap") << QVector<int>{1, 2, 3, 5} << 1 << QVector<int>{4};
        // 4 fills the gap, 5 is taken, so the other two are 6 and 7.
        QTest::newRow("gap, then past the end") << QVector<int>{1, 2, 3, 5} << 3 << QVector<int>{4, 6, 7};
        QTest::newRow("gaps in front and between") << QVector<int>{2, 3, 6} << 3 << QVector<int>{1, 4, 5};
        // -4 and 0 are ignored and 1 is taken, so the search goes on to 2 and 3. Counting rows, or
        // starting from the smallest key, would go wrong here.
        QTest::newRow("keys below 1 use no positive key")
            << QVector<int>{-4, 0, 1} << 2 << QVector<int>{2, 3};
        // Asking for none gives an empty list even though free keys exist.
        QTest::newRow("none asked") << QVector<int>{1} << 0 << QVector<int>{};
    }
    void freeKeys() {
        QFETCH(QVector<int>, used);
        QFETCH(int, count);
        QFETCH(QVector<int>, expected);
        TempDb t;
        insertKeys(t.db(), used);
        QCOMPARE(rewards::freeKeys(t.db(), count), expected);
    }

    void deletedKeyIsTakenAgain() {
        TempDb t;
        insertKeys(t.db(), {1, 2, 3, 4});
        // Removes one key in the middle and the highest one, so both kinds of gap are there for
        // the next steps.
        rewards::deleteRecords(t.db(), {recordOf(t.db(), 2), recordOf(t.db(), 4)});
        // The smallest free key is 2. Taking the highest key plus one would give 4 and leave the
        // middle gap open.
        QCOMPARE(rewards::addRecords(t.db(), {1}, Kind::Reward, 1.0,
                                     QStringLiteral("2024-03-05"), QString()),
                 QVector<int>{2});
        QCOMPARE(rewards::freeKeys(t.db(), 1), QVector<int>{4});
    }

    void loadListsTheChosenWorkersInTableOrder() {
        TempDb t;
        Database& db = t.db();
        // Added in this order; neither by key nor by worker.
        db.exec(QStringLiteral(
            "INSERT INTO JK VALUES (5, 2, -20, '2024-03-05', '迟到'), (1, 3, 8, '2024-03-05', ''),"
            " (3, 1, 10, '2023-12-31', '全勤'), (2, 2, NULL, '2024-01-02', '旧'),"
            " (4, 1, 0, '2024-03-06', '')"));
        // The rows follow the order of insertion, keys 5, 3, 2, 4. Key 1 belongs to worker 3, who
        // was not asked for. An amount of 0 and a missing amount both count as 扣罚, since only an
        // amount above 0 makes a reward.
        const QStringList expected{"5 王芳 -20 2024-03-05 迟到 扣罚", "3 李萍 10 2023-12-31 全勤 奖励",
                                   "2 王芳 none 2024-01-02 旧 扣罚", "4 李萍 0 2024-03-06  扣罚"};
        // Renders each record as one line, with "none" for a missing amount so that it differs
        // from 0. The names come from the worker list passed in.
        auto listed = [&](const QVector<rewards::Worker>& workers) {
            QStringList seen;
            for (const rewards::Record& r : rewards::loadRecords(db, workers))
                seen << QStringLiteral("%1 %2 %3 %4 %5 %6")
                            .arg(r.jkid)
                            .arg(r.workerName)
                            .arg(r.money ? QString::number(*r.money) : QStringLiteral("none"))
                            .arg(r.date, r.explanation)
                            .arg(r.isReward() ? QStringLiteral("奖励") : QStringLiteral("扣罚"));
            return seen;
        };
        QVector<rewards::Worker> few{
            {1, QStringLiteral("李萍")}, {2, QStringLiteral("王芳")}, {7, QStringLiteral("无")}};
        QCOMPARE(listed(few), expected);
        // Many workers are read another way; the rows and their order stay the same.
        QVector<rewards::Worker> many = few;
        // 103 workers in all. The added hundred have no records, so the result must equal that of
        // the short list.
        for (int id = 100; id < 200; ++id) many.push_back({id, QStringLiteral("工%1").arg(id)});
        QCOMPARE(listed(many), expected);
        // No workers means no records; an empty choice must not turn into a query for everyone.
        QVERIFY(listed({}).isEmpty());
        QVERIFY(listed({{7, QStringLiteral("无")}}).isEmpty());
    }

    // Advances live beside the records, listed with them after the rewards and penalties: added positive
    // whatever the sign typed, edited to a repayment, deleted together with a reward, and never in JK.
    void advancesAreListedWithTheRecordsButKeptApart() {
        TempDb t;
        Database& db = t.db();
        const QString day = QStringLiteral("2024-03-10");
        rewards::addRecords(db, {1, 2}, Kind::Reward, 30.0, day, QStringLiteral("全勤"));
        // Advances count their keys apart: they get 1 and 2 although JK already uses both. The
        // typed -500 is stored as 500, so the sum over two workers is 1000.
        QCOMPARE(rewards::addRecords(db, {1, 2}, Kind::Advance, -500.0, day, QStringLiteral("预支")),
                 QVector<int>({1, 2}));
        // An advance of 0 is refused, whereas a reward or penalty of 0 is allowed.
        QVERIFY_THROWS_EXCEPTION(InputError, rewards::addRecords(db, {1}, Kind::Advance, 0.0, day, {}));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM JK")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT sum(money) FROM advance")).toDouble(), 1000.0);

        // Indexes 0 and 1 are the rewards of workers 1 and 2, indexes 2 and 3 their advances. The
        // checks below depend on this order.
        const QVector<rewards::Record> listed =
            rewards::loadRecords(db, {{1, QStringLiteral("甲")}, {2, QStringLiteral("乙")}});
        QCOMPARE(listed.size(), 4);
        QVERIFY(!listed[0].advance && listed[0].isReward() && listed[2].advance && !listed[2].isReward());
        QCOMPARE(listed[2].workerName, QStringLiteral("甲"));
        rewards::editRecord(db, listed[2], -200.0, QStringLiteral("还款"));
        // Advance 1 and reward 1 share the key number, so the record's advance flag has to pick
        // the table. The edit keeps the minus, unlike adding, and the reward with the same key
        // stays at 30.
        QCOMPARE(db.scalar(QStringLiteral("SELECT money FROM advance WHERE adid = 1")).toDouble(), -200.0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT money FROM JK WHERE jkid = 1")).toDouble(), 30.0);
        // The list as it was shown no longer matches the edited advance: refused, nothing deleted.
        QVERIFY_THROWS_EXCEPTION(DbError, rewards::deleteRecords(db, {listed[0], listed[2]}));
        // The reward in that call was still current, yet it stays too: one outdated record stops
        // the whole deletion.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM JK")).toInt(), 2);
        // A fresh read gives the reward and the advance of worker 1 with its -200, so the same
        // deletion now goes through.
        const QVector<rewards::Record> now = rewards::loadRecords(db, {{1, QStringLiteral("甲")}});
        rewards::deleteRecords(db, now);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM JK WHERE id = 1")).toInt(), 0);
        // The advance of worker 2 is the one left; the deletion touched just the records passed
        // in.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM advance")).toInt(), 1);
    }

    // The kept reasons: records name them, a rename shows in the list, a reason in use cannot go, and a
    // deleted record's key handed out again does not inherit its reason.
    void reasonsAreKeptAndNamed() {
        TempDb t;
        Database& db = t.db();
        // Id 0 marks a reason as new, and the id it gets is read back by loadReasons. Names are
        // trimmed before saving, and an amount is optional.
        rewards::saveReasons(db, {{0, QStringLiteral(" 全勤奖 "), 100}, {0, QStringLiteral("迟到"), std::nullopt}});
        QVector<rewards::Reason> reasons = rewards::loadReasons(db);
        QCOMPARE(reasons.size(), 2);
        QCOMPARE(reasons[0].name, QStringLiteral("全勤奖"));
        QCOMPARE(reasons[0].money, std::optional<double>(100));
        QVERIFY(!reasons[1].money);
        // Two equal names in one save are refused, and so is a name of blanks, which is empty once
        // trimmed.
        QVERIFY_THROWS_EXCEPTION(DbError, rewards::saveReasons(db, {{0, QStringLiteral("a"), {}}, {0, QStringLiteral("a"), {}}}));
        QVERIFY_THROWS_EXCEPTION(DbError, rewards::saveReasons(db, {{0, QStringLiteral(" "), {}}}));

        const QString day = QStringLiteral("2024-03-10");
        // The last argument links the record to a reason by id. The explanation is separate and
        // may be empty.
        rewards::addRecords(db, {1}, Kind::Reward, 100.0, day, {}, reasons[0].id);
        rewards::addRecords(db, {1}, Kind::Penalty, 5.0, day, QStringLiteral("十分钟"),
                            reasons[1].id);
        // The entry keeps its id, so the save renames it instead of adding another. Records refer
        // to the id and show the new name without being changed.
        reasons[0].name = QStringLiteral("满勤奖");
        rewards::saveReasons(db, reasons);
        QVector<rewards::Record> listed = rewards::loadRecords(db, {{1, QStringLiteral("甲")}});
        QCOMPARE(listed[0].reasonName, QStringLiteral("满勤奖"));
        QCOMPARE(listed[1].reasonName, QStringLiteral("迟到"));
        // 迟到 is still named by a record: the whole save is refused, 满勤奖's new amount included.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 rewards::saveReasons(db, {{reasons[0].id, QStringLiteral("满勤奖"), 80}}));
        // Saving replaces the whole list, so leaving 迟到 out asks for its removal. After the
        // refusal both reasons are still there, and the first keeps 100, not 80.
        QCOMPARE(rewards::loadReasons(db).size(), 2);
        QCOMPARE(rewards::loadReasons(db)[0].money, std::optional<double>(100));

        // Reason 0 means none, so this edit releases 迟到. Deleting the other record releases 满勤奖,
        // and only then can the empty list be saved.
        rewards::editRecord(db, listed[1], -5.0, QStringLiteral("十分钟"), 0);
        rewards::deleteRecords(db, {listed[0]});
        rewards::saveReasons(db, {});
        QVERIFY(rewards::loadReasons(db).isEmpty());
        // The deleted record had key 1, so this new one takes it. A link left behind under that
        // key would give it the old reason.
        rewards::addRecords(db, {2}, Kind::Reward, 1.0, day, {});
        for (const rewards::Record& r : rewards::loadRecords(db, {{1, {}}, {2, {}}})) QCOMPARE(r.reasonId, 0);
        // The links are kept in a table of their own and must go with the record or the edit that
        // drops them.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM jk_reason")).toInt(), 0);
    }

    // The accepted counterpart to amountsThatAreNoNumbersAreRefused: a sign in front, a leading
    // point and blanks around the number are fine.
    void signedAmountsAreRead_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "80" << 80.0;
        QTest::newRow("negative") << "-30" << -30.0;
        QTest::newRow("point first") << ".5" << 0.5;
        QTest::newRow("minus zero") << "-0" << 0.0;
        QTest::newRow("blanks around") << " 12.5 " << 12.5;
    }
    void signedAmountsAreRead() {
        QFETCH(QString, typed);
        QFETCH(double, value);
        const double read = parseSignedAmount(typed);
        QCOMPARE(read, value);
        // The comparison above passes for -0 as well, so the sign bit is checked; otherwise a
        // minus zero could travel on into the stored amount.
        if (value == 0) QVERIFY(!std::signbit(read));  // "-0" is 0
    }
};

// Needs no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestRewardRecords)
#include "test_reward_records.moc"

#include <QtTest>

#include "daily/day_document.h"
#include "daily/day_draft.h"
#include "daily/day_fixture.h"
#include "daily/day_sheet.h"
#include "settle/settlement.h"
#include "staff/price_list.h"
#include "store/database.h"
#include "core/texts.h"
#include "support/temp_db.h"

namespace {

const QDate kDay(2024, 3, 5);

// 领子 costs 0.35 from 2024-03-01 and 0.4 from 2024-03-08; 袖子 0.5; 口袋 is retired.
void fillPrices(Database& db) {
    for (const char* sql :
         {"INSERT INTO price_item VALUES (1, '01', '领子', 1, 0), (2, '02', '袖子', 0, 0), (3, '03', '口袋', 0, 1)",
          "INSERT INTO price_rate VALUES (1, '2024-03-01', 0.35), (1, '2024-03-08', 0.4), (2, '2024-01-01', 0.5),"
          " (3, '2024-01-01', 1)"})
        db.exec(QString::fromUtf8(sql));
}

WorkLine line(int pid, double quantity, double price) {
    return {pid, quantity, price, lineAmount(quantity, price)};
}

// The stored lines of a day, one text each, in worker and typed order.
QStringList savedLines(Database& db, const QDate& day) {
    QStringList out;
    Query q = db.query(QStringLiteral("SELECT id, seq, pid, quantity, price, amount FROM work_line WHERE day = ?"
                                      " ORDER BY id, seq"),
                       {day.toString(Qt::ISODate)});
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < 6; ++c) cells << QString::number(q.number(c));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The dialog's rows of a list as loaded: each item at its latest price.
QVector<PriceListRow> rowsOf(const PriceList& list) {
    QVector<PriceListRow> rows;
    for (const PriceItem& item : list.items())
        rows.push_back({item, texts::generalNumber(item.rates.last().price), item.rates.last().from});
    return rows;
}

// The last logged change of this field as "old -> new".
QString logged(Database& db, const QString& field) {
    Query q = db.query(QStringLiteral("SELECT old_value, new_value FROM change_log WHERE field = ? ORDER BY rowid DESC"),
                       {field});
    return q.next() ? q.text(0) + QStringLiteral(" -> ") + q.text(1) : QString();
}

}  // namespace

class TestWorkLines : public QObject {
    Q_OBJECT

    struct Fixture {
        TempDb temp;
        DayDocument doc{temp.db()};
        DaySheet& sheet = doc.sheet();
        Fixture() {
            fillDayFixture(temp.db());
            temp.db().transaction([&] {
                fillPrices(temp.db());
                temp.db().note(Changes{std::nullopt, std::nullopt, true});
            });
        }
        // 张伟 (entry 2) with two lines of 2024-03-05, saved.
        void saveTwoLines() {
            doc.load(kDay);
            sheet.setLines(2, {line(1, 300, 0.35), line(2, 120, 0.5)});
            QVERIFY(doc.save());
        }
    };

private slots:
    void priceOnADay_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<Amount>("expected");
        QTest::newRow("before the first price") << QDate(2024, 2, 29) << Amount();
        QTest::newRow("its first day") << QDate(2024, 3, 1) << Amount(0.35);
        QTest::newRow("the day before the change") << QDate(2024, 3, 7) << Amount(0.35);
        QTest::newRow("the day of the change") << QDate(2024, 3, 8) << Amount(0.4);
        QTest::newRow("years later") << QDate(2030, 1, 1) << Amount(0.4);
    }
    void priceOnADay() {
        QFETCH(QDate, day);
        QFETCH(Amount, expected);
        TempDb temp;
        fillPrices(temp.db());
        QCOMPARE(PriceList::load(temp.db()).find(1)->priceOn(day), expected);
    }

    void typedTextPicksAnItem_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::newRow("its number") << "02" << 2;
        QTest::newRow("blanks around") << " 02 " << 2;
        QTest::newRow("without the zero in front") << "2" << 2;
        QTest::newRow("the start of a number") << "0" << 1;
        QTest::newRow("the start of a name") << "袖" << 2;
        QTest::newRow("a retired item") << "03" << 0;
        QTest::newRow("its name") << "口袋" << 0;
        QTest::newRow("nothing fits") << "9" << 0;
        QTest::newRow("nothing typed") << "" << 0;
    }
    void typedTextPicksAnItem() {
        QFETCH(QString, typed);
        QFETCH(int, expected);
        TempDb temp;
        fillPrices(temp.db());
        const PriceList list = PriceList::load(temp.db());
        const PriceItem* item = list.pick(typed);
        QCOMPARE(item ? item->pid : 0, expected);
    }

    // The day's row holds the lines' sums, so the settlement and every total read it as any other day;
    // loaded again, the lines come back as typed and the day is not modified.
    void linesAreSavedWithTheirSumsAndLoadBack() {
        Fixture f;
        f.saveTwoLines();
        QVERIFY(!f.sheet.isModified());
        QVERIFY(savedDay(f.temp.db(), "2024-03-05").contains("20240305|3|计件(明细)|0|420|165|text"));
        QCOMPARE(savedLines(f.temp.db(), kDay), (QStringList{"3|1|1|300|0.35|105", "3|2|2|120|0.5|60"}));

        DayDocument again(f.temp.db());
        again.load(kDay);
        QCOMPARE(again.sheet().lines(2), (WorkLines{line(1, 300, 0.35), line(2, 120, 0.5)}));
        QCOMPARE(again.sheet().shown(2), (WageTexts{"计件(明细)", "", "420", "165"}));
        QVERIFY(!again.sheet().isModified());
        // The mark is no method the box offers.
        QVERIFY(!again.sheet().methods().contains(kLinesMethod));

        // Lines typed back to what the file holds leave nothing to save.
        again.sheet().setLines(2, {line(1, 300, 0.35)});
        again.sheet().setLines(2, {line(1, 300, 0.35), line(2, 120, 0.5)});
        QVERIFY(!again.sheet().isModified());

        // One line fewer: the row and the lines follow; no line left: the worker keeps no row at all.
        again.sheet().setLines(2, {line(2, 120, 0.5)});
        QVERIFY(again.save());
        // The log has the lines before and after beside the day row's change.
        QCOMPARE(logged(f.temp.db(), QStringLiteral("工序明细")),
                 QStringLiteral("01 领子 × 300 @ 0.35；02 袖子 × 120 @ 0.5 -> 02 袖子 × 120 @ 0.5"));
        QVERIFY(savedDay(f.temp.db(), "2024-03-05").contains("20240305|3|计件(明细)|0|120|60|text"));
        QCOMPARE(savedLines(f.temp.db(), kDay), QStringList{"3|1|2|120|0.5|60"});
        again.sheet().setLines(2, {});
        QVERIFY(again.sheet().day(2).isEmpty());
        QVERIFY(again.save());
        QVERIFY(!savedDay(f.temp.db(), "2024-03-05").join(';').contains("|3|"));
        QVERIFY(savedLines(f.temp.db(), kDay).isEmpty());
    }

    // Lines without an item or a quantity are no lines.
    void incompleteLinesAreDropped() {
        Fixture f;
        f.doc.load(kDay);
        f.sheet.setLines(2, {line(0, 5, 1), WorkLine{1, Amount(), 0.35, Amount()}});
        QVERIFY(!f.sheet.hasLines(2));
        QVERIFY(!f.sheet.isModified());
    }

    // Another clerk reordered the lines: the sums, and so the salary row, are as they were, yet the
    // save refuses, naming the worker, and writes nothing.
    void saveRefusesLinesAnotherWriterChanged() {
        Fixture f;
        f.saveTwoLines();
        DayDocument other(f.temp.db());
        other.load(kDay);
        f.doc.load(kDay);
        f.sheet.setLines(2, {line(2, 120, 0.5), line(1, 300, 0.35)});
        QVERIFY(f.doc.save());

        other.sheet().setLines(2, {line(1, 301, 0.35), line(2, 120, 0.5)});
        QCOMPARE(refusal([&] { other.save(); }),
                 QStringLiteral("以下员工的当天记录已被其他窗口修改：张伟，请重新载入当天后再录入"));
        QCOMPARE(savedLines(f.temp.db(), kDay), (QStringList{"3|1|2|120|0.5|60", "3|2|1|300|0.35|105"}));
        QVERIFY(other.sheet().isModified());
    }

    // A day of lines is changed in its lines: the list's cells refuse it, and the list's commands that
    // write many rows pass over it.
    void aDayOfLinesIsNotTypedInTheList() {
        Fixture f;
        f.saveTwoLines();
        QVERIFY_THROWS_EXCEPTION(AmountError, f.sheet.commit(2, {"计件(明细)", "", "500", "165"}));
        QVERIFY_THROWS_EXCEPTION(AmountError, f.sheet.commit(2, {"计件", "1", "420", ""}));
        for (int column : {DaySheet::ColSalaryUnt, DaySheet::ColWorkNum, DaySheet::ColSalaryDay})
            QVERIFY(!f.sheet.takesColumn(2, column));
        QVERIFY(f.sheet.multiply({2}).isEmpty());
        f.sheet.setColumn(DaySheet::ColWorkNum, {2}, {Amount(7)});
        QVERIFY(!f.sheet.isModified());
        // Unchanged cells commit nothing, as on any row.
        QVERIFY(!f.sheet.commit(2, f.sheet.shown(2)));

        // The next day shows the mark as his default and takes no typed workload under it either.
        f.doc.load(QDate(2024, 3, 6));
        QVERIFY(f.sheet.isLinesDay(2));
        QVERIFY_THROWS_EXCEPTION(AmountError, f.sheet.commit(2, {"计件(明细)", "", "5", ""}));
        QVERIFY(f.sheet.commit(2, {"计件", "1", "5", ""}));
    }

    // Clear empties the lines with the day; the save takes both away.
    void clearTakesTheLines() {
        Fixture f;
        f.saveTwoLines();
        f.sheet.clear({2});
        QVERIFY(!f.sheet.hasLines(2));
        QVERIFY(f.doc.save());
        QVERIFY(savedLines(f.temp.db(), kDay).isEmpty());
        QVERIFY(!savedDay(f.temp.db(), "2024-03-05").join(';').contains("|3|"));
    }

    // Copying a day of lines brings the lines, each at its item's price on the day copied to; workers
    // without lines are copied as before.
    void copyDayBringsTheLinesAtTheDaysPrices() {
        Fixture f;
        f.saveTwoLines();
        f.doc.load(QDate(2024, 3, 9));
        QCOMPARE(f.doc.copyDay(kDay, {0, 1, 2, 3, 4}), 3);
        QCOMPARE(f.sheet.lines(2), (WorkLines{line(1, 300, 0.4), line(2, 120, 0.5)}));
        QCOMPARE(f.sheet.shown(2), (WageTexts{"计件(明细)", "", "420", "180"}));
        QCOMPARE(f.sheet.day(0).unt, QStringLiteral("按打"));
        QVERIFY(f.doc.save());
        QCOMPARE(savedLines(f.temp.db(), QDate(2024, 3, 9)),
                 (QStringList{"3|1|1|300|0.4|120", "3|2|2|120|0.5|60"}));
    }

    // The draft keeps the lines and the lines they were typed against: taken back after another clerk
    // changed them, the save refuses; taken back over the same lines, it saves them.
    void draftKeepsTheLines() {
        Fixture f;
        f.saveTwoLines();
        f.sheet.setLines(2, {line(1, 310, 0.35)});
        const DayDraft draft(f.temp.db());
        draft.write({kDay, f.doc.typedLines()});

        DayDocument taken(f.temp.db());
        taken.load(kDay);
        taken.restoreLines(draft.read()->lines);
        QCOMPARE(taken.sheet().lines(2), WorkLines{line(1, 310, 0.35)});
        QCOMPARE(taken.sheet().shown(2).workNum, QStringLiteral("310"));

        DayDocument other(f.temp.db());
        other.load(kDay);
        other.sheet().setLines(2, {line(2, 1, 0.5)});
        QVERIFY(other.save());
        QVERIFY_THROWS_EXCEPTION(DbError, taken.save());

        other.sheet().setLines(2, {line(1, 300, 0.35), line(2, 120, 0.5)});
        QVERIFY(other.save());
        DayDocument again(f.temp.db());
        again.load(kDay);
        again.restoreLines(draft.read()->lines);
        QVERIFY(again.save());
        QCOMPARE(savedLines(f.temp.db(), kDay), QStringList{"3|1|1|310|0.35|108.5"});
        draft.remove();
    }

    // A save that fails part-way leaves the lines as they were, with the day's rows.
    void failedSaveLeavesTheLines() {
        Fixture f;
        f.saveTwoLines();
        TempDb::refuseInsert(f.temp.db(), QStringLiteral("work_line"), QStringLiteral("NEW.pid = 2"),
                             QStringLiteral("注入的错误"));
        f.sheet.setLines(2, {line(1, 1, 0.35), line(2, 1, 0.5)});
        QVERIFY(refusal([&] { f.doc.save(); }).contains(QStringLiteral("注入的错误")));
        QCOMPARE(savedLines(f.temp.db(), kDay), (QStringList{"3|1|1|300|0.35|105", "3|2|2|120|0.5|60"}));
        QVERIFY(savedDay(f.temp.db(), "2024-03-05").contains("20240305|3|计件(明细)|0|420|165|text"));
        QVERIFY(f.sheet.isModified());
        TempDb::allowInserts(f.temp.db(), QStringLiteral("work_line"));
    }

    // The detail lists each day's lines under its wage row, with no amount of their own; 工序产量 sums the
    // period by item and by worker in the order asked, only for the workers asked.
    void reportsShowTheLines() {
        Fixture f;
        f.saveTwoLines();
        f.doc.load(QDate(2024, 3, 8));
        f.sheet.setLines(2, {line(1, 100, 0.4)});
        f.sheet.setLines(0, {line(2, 10, 0.5), line(1, 5, 0.4)});
        QVERIFY(f.doc.save());

        QStringList detail;
        for (const settle::DetailRow& r : settle::loadPersonalDetail(f.temp.db(), 3, QDate(2024, 3, 1), QDate(2024, 3, 31)))
            detail << r.dateText() + QLatin1Char('|') + r.cells().join(QLatin1Char('|'));
        QCOMPARE(detail, (QStringList{"2024/3/5|计件(明细)|420|165|", "|明细|||01 领子 × 300，单价 0.35 = 105.00",
                                      "|明细|||02 袖子 × 120，单价 0.5 = 60.00", "2024/3/8|计件(明细)|100|40|",
                                      "|明细|||01 领子 × 100，单价 0.4 = 40.00"}));

        auto output = [&](const QVector<int>& workers, const QDate& first, const QDate& last) {
            QStringList out;
            for (const settle::ItemOutputRow& r : settle::loadItemOutput(f.temp.db(), workers, first, last))
                out << r.cells().join(QLatin1Char('|'));
            return out;
        };
        QCOMPARE(output({3, 1}, QDate(2024, 3, 1), QDate(2024, 3, 31)),
                 (QStringList{"01 领子|合计|405|147.00", "|张伟|400|145.00", "|李萍|5|2.00", "02 袖子|合计|130|65.00",
                              "|张伟|120|60.00", "|李萍|10|5.00", "总计||535|212.00"}));
        QCOMPARE(output({1}, QDate(2024, 3, 6), QDate(2024, 3, 8)),
                 (QStringList{"01 领子|合计|5|2.00", "|李萍|5|2.00", "02 袖子|合计|10|5.00", "|李萍|10|5.00",
                              "总计||15|7.00"}));
        QVERIFY(output({2, 4}, QDate(2024, 3, 1), QDate(2024, 3, 31)).isEmpty());
        QVERIFY(output({3}, QDate(2024, 3, 9), QDate(2024, 3, 31)).isEmpty());
    }

    void faultsOfTheListStopTheWholeSave_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("fault");
        QTest::newRow("empty name") << 3 << "04" << " " << "1" << "名称不能为空";
        QTest::newRow("a name twice") << 3 << "04" << "领子" << "1" << "名称重复";
        QTest::newRow("a number twice") << 3 << "02" << "帽子" << "1" << "编号重复";
        QTest::newRow("no number") << 3 << "" << "帽子" << "1" << "编号不能为空";
        QTest::newRow("a lone point") << 3 << "04" << "帽子" << "." << "单价必须是不小于0的数字";
        QTest::newRow("no price for a new item") << 3 << "04" << "帽子" << "" << "单价必须是不小于0的数字";
        QTest::newRow("a negative price") << 0 << "01" << "领子" << "-1" << "单价必须是不小于0的数字";
    }
    void faultsOfTheListStopTheWholeSave() {
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, fault);
        Fixture f;
        const PriceList shown = PriceList::load(f.temp.db());
        QVector<PriceListRow> rows = rowsOf(shown);
        // A good change before the fault, which must not be written either.
        rows[1].item.name = QStringLiteral("长袖");
        PriceListRow changed{PriceItem{}, price, QDate(2024, 4, 1)};
        if (row < rows.size()) changed.item = rows[row].item;
        changed.item.code = code;
        changed.item.name = name;
        if (row < rows.size())
            rows[row] = changed;
        else
            rows.push_back(changed);
        QCOMPARE(checkPriceList(rows).message(), fault);
        QCOMPARE(checkPriceList(rows).row, row);
        QVERIFY_THROWS_EXCEPTION(InputError, savePriceList(f.temp.db(), rows, {}, shown));
        QCOMPARE(PriceList::load(f.temp.db()).items(), shown.items());
    }

    // A new price from a day on leaves the earlier days their price; one for a day that has a price
    // replaces it. A new item comes in with its first price; an item in use is retired, never deleted.
    void priceChangesAndItems() {
        Fixture f;
        f.saveTwoLines();
        PriceList shown = PriceList::load(f.temp.db());
        QVector<PriceListRow> rows = rowsOf(shown);
        rows[1].priceText = QStringLiteral("0.55");
        rows[1].from = QDate(2024, 4, 1);
        rows[0].priceText = QStringLiteral("0.42");  // on 2024-03-08, which has a price
        rows.push_back({PriceItem{0, QStringLiteral("04"), QStringLiteral("帽子"), 0, false, {}},
                        QStringLiteral("2"), QDate(2024, 3, 1)});
        savePriceList(f.temp.db(), rows, {}, shown);
        QCOMPARE(logged(f.temp.db(), QStringLiteral("袖子 单价（2024/4/1起）")), QStringLiteral("0.5 -> 0.55"));
        QCOMPARE(logged(f.temp.db(), QStringLiteral("新增工序")), QStringLiteral(" -> 04 帽子"));
        shown = PriceList::load(f.temp.db());
        QCOMPARE(shown.find(2)->rates, (QVector<PriceRate>{{QDate(2024, 1, 1), 0.5}, {QDate(2024, 4, 1), 0.55}}));
        QCOMPARE(shown.find(1)->rates, (QVector<PriceRate>{{QDate(2024, 3, 1), 0.35}, {QDate(2024, 3, 8), 0.42}}));
        QCOMPARE(shown.pick(QStringLiteral("帽"))->priceOn(QDate(2024, 3, 1)), Amount(2));
        // The saved lines keep the price they were typed at.
        QCOMPARE(savedLines(f.temp.db(), kDay).last(), QStringLiteral("3|2|2|120|0.5|60"));

        // 领子 is used on 张伟's day: removing it is refused, and nothing of the save is written.
        rows = rowsOf(shown);
        rows[3].item.name = QStringLiteral("礼帽");
        const QVector<int> removed{rows[0].item.pid};
        rows.removeFirst();
        QVERIFY(refusal([&] { savePriceList(f.temp.db(), rows, removed, shown); }).contains(QStringLiteral("停用")));
        QCOMPARE(PriceList::load(f.temp.db()).items(), shown.items());
        // Retired, it stays with its lines and is offered no more.
        rows = rowsOf(shown);
        rows[0].item.retired = true;
        savePriceList(f.temp.db(), rows, {}, shown);
        QVERIFY(!PriceList::load(f.temp.db()).pick(QStringLiteral("01")));
        f.doc.load(kDay);
        QCOMPARE(f.doc.priceList().caption(1), QStringLiteral("01 领子"));
        // An item nobody used goes with its prices.
        shown = PriceList::load(f.temp.db());
        rows = rowsOf(shown);
        rows.removeLast();
        savePriceList(f.temp.db(), rows, {4}, shown);
        QVERIFY(!PriceList::load(f.temp.db()).find(4));
        QCOMPARE(f.temp.db().scalar(QStringLiteral("SELECT count(*) FROM price_rate WHERE pid = 4")).toInt(), 0);
    }

    // The list changed by another clerk since it was shown is not written over.
    void priceListChangedElsewhereIsRefused() {
        Fixture f;
        const PriceList shown = PriceList::load(f.temp.db());
        QVector<PriceListRow> rows = rowsOf(shown);
        rows[1].priceText = QStringLiteral("0.6");
        f.temp.db().transaction([&] {
            f.temp.db().exec(QStringLiteral("UPDATE price_item SET name = '长袖' WHERE pid = 2"));
            f.temp.db().note(Changes{std::nullopt, std::nullopt, true});
        });
        QVERIFY(!refusal([&] { savePriceList(f.temp.db(), rows, {}, shown); }).isEmpty());
        QCOMPARE(PriceList::load(f.temp.db()).find(2)->rates.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWorkLines)
#include "test_work_lines.moc"

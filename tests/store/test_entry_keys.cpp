/*
 * Tests two decisions behind typing into the payroll grid: whether a character may enter a numeric
 * box, and which cell a horizontal pixel falls in. Both functions take plain values (text, caret
 * and selection length, or a list of column widths), so no window is needed. Each _data method
 * supplies the rows for the test method of the same name.
 */
#include <QtTest>

#include "core/entry_keys.h"

class TestEntryKeys : public QObject {
    Q_OBJECT
private slots:
    void numericKeyFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<bool>("accepted");
        const QChar bs = entry::kBackspace;
        // The cases the bookkeeper meets, from an empty box on.
        QTest::newRow("empty: point") << "" << 0 << 0 << QChar('.') << false;
        QTest::newRow("empty: zero") << "" << 0 << 0 << QChar('0') << true;
        QTest::newRow("empty: digit") << "" << 0 << 0 << QChar('7') << true;
        // A zero is refused after a lone 0, where it would give 00, yet the 5 two rows down is
        // accepted and gives 05.
        QTest::newRow("0|: zero") << "0" << 1 << 0 << QChar('0') << false;
        QTest::newRow("0|: point") << "0" << 1 << 0 << QChar('.') << true;
        QTest::newRow("0|: five") << "0" << 1 << 0 << QChar('5') << true;
        // The selection counts as gone before the key is judged: with 12 replaced the box is
        // empty, so 0 may start it and a point may not.
        QTest::newRow("[12] selected: zero") << "12" << 0 << 2 << QChar('0') << true;
        QTest::newRow("[12] selected: point") << "12" << 0 << 2 << QChar('.') << false;
        QTest::newRow("12.5|: point") << "12.5" << 4 << 0 << QChar('.') << false;
        // At the front, zero is refused while text stays behind it; before a lone 0, the digit 5
        // passes and gives 50.
        QTest::newRow("|5: zero") << "5" << 0 << 0 << QChar('0') << false;
        QTest::newRow("|5: point") << "5" << 0 << 0 << QChar('.') << false;
        QTest::newRow("|0: zero") << "0" << 0 << 0 << QChar('0') << false;
        QTest::newRow("|0: digit") << "0" << 0 << 0 << QChar('5') << true;
        QTest::newRow("1[2.5] selected: point") << "12.5" << 1 << 3 << QChar('.') << true;
        QTest::newRow("12[.]5 selected: point") << "12.5" << 2 << 1 << QChar('.') << true;
        QTest::newRow("10|: zero") << "10" << 2 << 0 << QChar('0') << true;
        QTest::newRow("1|00: zero") << "100" << 1 << 0 << QChar('0') << true;
        QTest::newRow("0.5|: zero") << "0.5" << 3 << 0 << QChar('0') << true;
        QTest::newRow("0.|: zero") << "0." << 2 << 0 << QChar('0') << true;
        // Typing 0 over the selected 0 would leave 0.5 as it was, yet it is refused, because .5
        // stays behind the new zero.
        QTest::newRow("[0].5 selected: zero") << "0.5" << 0 << 1 << QChar('0') << false;
        QTest::newRow(".5 caret first: zero") << ".5" << 0 << 0 << QChar('0') << false;
        // Backspace always; nothing else but digits and the point.
        QTest::newRow("backspace in 0") << "0" << 1 << 0 << bs << true;
        QTest::newRow("backspace in empty") << "" << 0 << 0 << bs << true;
        QTest::newRow("backspace at front") << "12" << 0 << 0 << bs << true;
        QTest::newRow("minus") << "" << 0 << 0 << QChar('-') << false;
        QTest::newRow("plus") << "5" << 1 << 0 << QChar('+') << false;
        QTest::newRow("comma") << "5" << 1 << 0 << QChar(',') << false;
        QTest::newRow("letter") << "5" << 1 << 0 << QChar('e') << false;
        QTest::newRow("space") << "5" << 1 << 0 << QChar(' ') << false;
        QTest::newRow("enter") << "5" << 1 << 0 << QChar('\r') << false;
        QTest::newRow("escape") << "5" << 1 << 0 << QChar(27) << false;
        QTest::newRow("latin-1 letter") << "5" << 1 << 0 << QChar(0xE9) << false;
        // QChar::isDigit is true for this character, so the filter has to compare with 0 to 9
        // instead.
        QTest::newRow("full-width digit") << "5" << 1 << 0 << QChar(0xFF11) << false;
        QTest::newRow("chinese") << "" << 0 << 0 << QChar(0x4E00) << false;
        QTest::newRow("long text, no limit") << "123456789012345.123456" << 22 << 0 << QChar('9') << true;
    }
    void numericKeyFilter() {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, selected);
        QFETCH(QChar, key);
        QFETCH(bool, accepted);
        QCOMPARE(entry::numericKeyAccepted(text, position, selected, key), accepted);
    }

    void editCell_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("cell");
        QTest::newRow("first pixel") << 0 << 0;
        // The widths in editCell put the right edges at 50, 110, 230, 300, 380 and 460. A pixel on
        // an edge belongs to the column on its left, and the first two columns share cell 0, so
        // 110 gives 0 and 111 gives 3.
        QTest::newRow("序号|姓名 boundary") << 50 << 0;
        QTest::newRow("姓名|计费方式 boundary") << 110 << 0;
        QTest::newRow("计费方式 first") << 111 << 3;
        QTest::newRow("计费方式|单价 boundary") << 230 << 3;
        QTest::newRow("单价") << 231 << 4;
        QTest::newRow("单价|工作量 boundary") << 300 << 4;
        QTest::newRow("工作量") << 301 << 5;
        QTest::newRow("今日工资") << 381 << 6;
        QTest::newRow("last boundary") << 460 << 6;
        QTest::newRow("right of the columns") << 461 << 7;
    }
    void editCell() {
        QFETCH(int, x);
        QFETCH(int, cell);
        QCOMPARE(entry::editCellAt(x, {50, 60, 120, 70, 80, 80}), cell);
    }

    void editCellFollowsResizedColumns() {
        // The third edge moves to 50 + 60 + 10 = 120, so 121 lands in cell 4.
        QCOMPARE(entry::editCellAt(121, {50, 60, 10, 70, 80, 80}), 4);
        // A column of width 0 takes no room: the edges are 0, 30 and 150, so 40 falls in the third
        // column.
        QCOMPARE(entry::editCellAt(40, {0, 30, 120, 70, 80, 80}), 3);
    }
};

QTEST_GUILESS_MAIN(TestEntryKeys)
#include "test_entry_keys.moc"

/*
 * Checks the text forms the texts functions give to numbers and dates, and how they read a typed
 * amount. Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once
 * per row, fetching the cells by column name. The date checks need no table and run once.
 */
#include <QtTest>

#include "core/texts.h"

class TestTexts : public QObject {
    Q_OBJECT
private slots:
    void generalNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal") << 12.5 << "12.5";
        QTest::newRow("whole") << 80.0 << "80";
        QTest::newRow("negative") << -30.0 << "-30";
        // The sum is stored as 0.30000000000000004; keeping 15 significant digits drops the tail.
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("small") << 1e-7 << "0.0000001";
        // The digits past the fifteenth round up, 345|678 to 346, and zeros fill their places
        // instead of an exponent.
        QTest::newRow("beyond 15 digits") << 123456789012345678.0 << "123456789012346000";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("product") << 1.5 * 1.5 << "2.25";
        QTest::newRow("cents sum") << 10 + 2.5 - 3 + 80 << "89.5";
        QTest::newRow("fraction below one") << -0.05 << "-0.05";
    }
    void generalNumber() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(texts::generalNumber(value), text);
    }

    void money_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // The nearest double to 2.675 lies just below it, so rounding the stored value directly
        // would give 2.67. Halves must round as the decimal reads.
        QTest::newRow("half up in binary below") << 2.675 << "2.68";
        QTest::newRow("half cent") << 0.005 << "0.01";
        QTest::newRow("1.005") << 1.005 << "1.01";
        QTest::newRow("whole") << 80.0 << "80.00";
        QTest::newRow("zero") << 0.0 << "0.00";
        // Rounding leaves zero here, and the minus sign must go with it.
        QTest::newRow("tiny negative") << -0.004 << "0.00";
        QTest::newRow("negative zero") << -0.0 << "0.00";
        QTest::newRow("negative half away") << -2.675 << "-2.68";
        QTest::newRow("carry") << 9.995 << "10.00";
        QTest::newRow("large, no grouping") << 1234567.891 << "1234567.89";
        // Guards the other side of the half-cent rule: whatever lifts 2.675 must not lift this.
        QTest::newRow("below a cent rounds down") << 0.0049 << "0.00";
        QTest::newRow("sum") << 0.1 + 0.2 << "0.30";
    }
    void money() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(texts::money(value), text);
    }

    void dates() {
        const QDate d(2011, 3, 7);
        QCOMPARE(texts::shortDate(d), QStringLiteral("2011/3/7"));
        QCOMPARE(texts::edDate(d), QStringLiteral("2011-03-07"));
        // Year * 10000 + month * 100 + day, so the integers sort in date order.
        QCOMPARE(texts::ord(d), 20110307);
        QCOMPARE(texts::fromEdDate(QStringLiteral("2011-03-07")), d);
        QCOMPARE(texts::shortDate(QDate(2024, 12, 31)), QStringLiteral("2024/12/31"));
        QCOMPARE(texts::ord(QDate(2024, 12, 31)), 20241231);
    }

    void readAmount_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("empty is zero") << "" << true << 0.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("plain") << "12.5" << true << 12.5;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("minus") << "-3" << false << 0.0;
        QTest::newRow("lone point") << "." << true << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        // One bad character refuses the whole text; the leading 12 is not salvaged.
        QTest::newRow("letters") << "12元" << false << 0.0;
        QTest::newRow("blank") << " " << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
    }
    void readAmount() {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto v = texts::readAmount(typed);
        QCOMPARE(v.has_value(), valid);
        // Refused rows hold no value to dereference, so their 0.0 is only a filler.
        if (valid) QCOMPARE(*v, value);
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "test_texts.moc"

#include <QtTest>

class TestDailyPage : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TestDailyPage)
#include "test_daily_page.moc"

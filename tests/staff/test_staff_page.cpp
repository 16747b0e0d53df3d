#include <QtTest>

class TestStaffPage : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TestStaffPage)
#include "test_staff_page.moc"

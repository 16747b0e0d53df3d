// Choosing the data at start: the command line, the kept choice and the 连接设置 dialog.
#include <QtTest>

#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>

#include "app/connection_dialog.h"
#include "support/test_support.h"

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The settings go to a test folder, never into the user's own.
        QStandardPaths::setTestModeEnabled(true);
        setupTestApplication();
    }
    // Runs before each test function and each data row, so a location kept by one row cannot reach
    // the next.
    void init() { QSettings().clear(); }

    // An empty saved means that no choice is kept; an empty problem means that startLocation must
    // give no message.
    void startLocation_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("problem");
        const QString def = QStringLiteral("/data/db.mdb");
        QTest::newRow("nothing chosen") << QStringList{} << "" << def << "";
        QTest::newRow("kept server") << QStringList{} << "postgresql://clerk@srv:5432/payroll"
                                     << "postgresql://clerk@srv:5432/payroll"
                                     << "";
        QTest::newRow("kept file") << QStringList{} << "/mnt/usb/db.mdb"
                                   << "/mnt/usb/db.mdb"
                                   << "";
        QTest::newRow("command line wins")
            << QStringList{"--database", "postgres://u@h/p"} << "/mnt/usb/db.mdb"
            << "postgresql://u@h:5432/p"
            << "";
        QTest::newRow("joined form") << QStringList{"--database=/tmp/other.mdb"} << ""
                                     << "/tmp/other.mdb"
                                     << "";
        // A relative path is resolved against the working directory, so the expected value is
        // worked out at run time.
        QTest::newRow("relative file")
            << QStringList{"--database", "x.mdb"} << "" << QDir::current().absoluteFilePath("x.mdb") << "";
        // A refused address falls back to the default file, and the message has to mention the
        // password.
        QTest::newRow("password refused")
            << QStringList{"--database", "postgresql://u:pw@h/p"} << "" << def << "密码";
    }

    void startLocation() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, saved);
        QFETCH(QString, expected);
        QFETCH(QString, problem);
        // Saving only a non-empty value leaves the settings cleared by init() untouched in the
        // rows without a kept choice.
        if (!saved.isEmpty()) connection::saveLocation(saved);
        QString said;
        // The program's name goes first, as in QCoreApplication::arguments().
        QCOMPARE(connection::startLocation(QStringList{"varelt-payroll"} + arguments, "/data/db.mdb", &said).text(),
                 expected);
        QVERIFY2(problem.isEmpty() ? said.isEmpty() : said.contains(problem), qPrintable(said));
    }

    // Starts on a server address with a port other than 5432, which shows that the port is read
    // from the address.
    void dialogGivesTheChosenLocation() {
        ConnectionDialog dialog("postgresql://clerk@srv:6000/payroll", "/data/db.mdb");
        QVERIFY(child<QRadioButton>(&dialog, "rbServer")->isChecked());
        QCOMPARE(child<QSpinBox>(&dialog, "edPort")->value(), 6000);
        QVERIFY(!child<QLineEdit>(&dialog, "edFile")->isEnabled());
        // A database name outside ASCII is percent-encoded as UTF-8 in the location: 工 becomes
        // %E5%B7%A5.
        child<QLineEdit>(&dialog, "edDatabase")->setText("工资");
        QCOMPARE(dialog.location(), QStringLiteral("postgresql://clerk@srv:6000/%E5%B7%A5%E8%B5%84"));

        // Switching to the file choice disables the server fields and yields the path given as the
        // second constructor argument.
        child<QRadioButton>(&dialog, "rbFile")->setChecked(true);
        QVERIFY(!child<QLineEdit>(&dialog, "edHost")->isEnabled());
        QCOMPARE(dialog.location(), QStringLiteral("/data/db.mdb"));
    }
};

QTEST_MAIN(TestConnection)
#include "test_connection.moc"

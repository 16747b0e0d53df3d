/*
 * Pins down where the payroll program keeps its database and finds its help file. folderFor is
 * given its facts as plain values, so made-up paths such as /home/ann can stand for machines the
 * test does not run on. databasePathFor also creates the folder, so it is tried in a temporary
 * directory, as is the help file lookup.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "store/data_location.h"

using data_location::Facts;

class TestDataLocation : public QObject {
    Q_OBJECT
private slots:
    void folder_data() {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<QString>("folder");
        const QString user = QStringLiteral("/home/ann/.local/share/varelt-payroll");
        QTest::newRow("build folder") << "/home/ann/src/payroll/build/bin" << true << ""
                                      << "/home/ann/src/payroll/build/bin";
        QTest::newRow("usb stick") << "/media/ann/STICK/payroll/" << true << "/x/data"
                                   << "/media/ann/STICK/payroll";
        QTest::newRow("installed") << "/usr/bin" << false << "" << user;
        // Root can write to /usr/bin, so writability alone would put the data there; a program
        // under /usr gets the user folder whatever writable says.
        QTest::newRow("installed, run by root") << "/usr/bin" << true << "" << user;
        QTest::newRow("local prefix, root") << "/usr/local/bin" << true << "" << user;
        // /usrdata begins with the letters of /usr but is not inside it, so the match has to end
        // at a path separator.
        QTest::newRow("folder named like usr") << "/usrdata/payroll" << true << ""
                                               << "/usrdata/payroll";
        QTest::newRow("read-only copy") << "/mnt/cdrom/payroll" << false << "" << user;
        QTest::newRow("xdg data home") << "/usr/bin" << false << "/data/ann/"
                                       << "/data/ann/varelt-payroll";
        // A relative value gives way to .local/share under the home folder; used as it stands, it
        // would depend on the directory the program was started from.
        QTest::newRow("relative xdg ignored") << "/usr/bin" << false << "data" << user;
    }
    void folder() {
        QFETCH(QString, programDir);
        QFETCH(bool, writable);
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, folder);
        const Facts facts{programDir, writable, xdgDataHome, QStringLiteral("/home/ann")};
        QCOMPARE(data_location::folderFor(facts), folder);
    }

    void userFolderIsCreated() {
        QTemporaryDir tmp;
        // Neither a nor b exists yet, so the whole chain down to varelt-payroll has to be made,
        // but not the database file itself.
        const Facts facts{QStringLiteral("/usr/bin"), false, tmp.filePath(QStringLiteral("a/b")), QString()};
        const QString path = data_location::databasePathFor(facts);
        QCOMPARE(path, tmp.filePath(QStringLiteral("a/b/varelt-payroll/db.mdb")));
        QVERIFY(QFileInfo(QFileInfo(path).path()).isDir());
        QVERIFY(!QFile::exists(path));
    }

    void thisProgramKeepsItsDataBesideItself() {
        // The test runs from the build folder, which is writable: the portable rule.
        QCOMPARE(QFileInfo(data_location::databasePath()).path(), QCoreApplication::applicationDirPath());
    }

    void helpFile_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("found");
        QTest::newRow("build folder") << true << false << "bin/help.chm";
        QTest::newRow("installed") << false << true << "share/varelt-payroll/help.chm";
        QTest::newRow("both: the copy beside wins") << true << true << "bin/help.chm";
        // With no copy anywhere, the answer is still the path beside the program, not an empty
        // string.
        QTest::newRow("neither: named beside") << false << false << "bin/help.chm";
    }
    void helpFile() {
        QFETCH(bool, beside);
        QFETCH(bool, installed);
        QFETCH(QString, found);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("share/varelt-payroll")));
        auto touch = [&](const QString& rel) {
            QFile f(root.filePath(rel));
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        if (beside) touch(QStringLiteral("bin/help.chm"));
        if (installed) touch(QStringLiteral("share/varelt-payroll/help.chm"));
        // The comparison is by text, so the installed copy, one level up from bin, must come back
        // without any ".." in its path.
        QCOMPARE(data_location::helpFileFor(root.filePath(QStringLiteral("bin"))), root.filePath(found));
    }
};

QTEST_GUILESS_MAIN(TestDataLocation)
#include "test_data_location.moc"

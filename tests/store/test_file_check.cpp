/*
 * Checks what filecheck::problem says about a database file: an empty text when it passes,
 * otherwise a reason in Chinese. Each row pairs a Maker, which puts one kind of file at a path,
 * with part of the expected reason, and one test method builds, checks and compares. Digests and
 * folder listings taken before and after hold the check to changing nothing. The lock and
 * permission tests need a second process, so main can also act as that child.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "store/file/file_check.h"

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include "store_fixture.h"

using fixture::goodFileThen;
using fixture::Maker;

class TestFileCheck : public QObject {
    Q_OBJECT
private slots:
    void describesEveryWrongFileAndLeavesItAlone_data() {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<QString>("expected");  // part of the reason; empty: the file passes

        QTest::newRow("good file") << goodFileThen({}) << QString();
        QTest::newRow("index an earlier build made")
            << goodFileThen(
                   {QStringLiteral("CREATE INDEX salary_by_worker_ord ON salary (id, ord, unt, salary_unt)")})
            << QString();
        // A missing index passes, since queries give the same results without it, just more
        // slowly. The same name on other columns is refused in a later row.
        QTest::newRow("before the charts' index")
            << goodFileThen({QStringLiteral("DROP INDEX salary_by_day_work")}) << QString();
        QTest::newRow("before the log's index by worker")
            << goodFileThen({QStringLiteral("DROP INDEX change_log_by_worker")}) << QString();
        // ANALYZE makes SQLite add a statistics table of its own, which must not count as a table
        // the program would not create.
        QTest::newRow("engine statistics") << goodFileThen({QStringLiteral("ANALYZE")}) << QString();
        // SQLite itself takes an empty file for a new, empty database and raises no error, so the
        // check has to refuse it by its size.
        QTest::newRow("zero bytes") << Maker([](const QString& p) { fixture::writeBytes(p, {}); })
                                    << QStringLiteral("0 字节");
        QTest::newRow("random bytes") << Maker([](const QString& p) {
            QByteArray bytes(8192, Qt::Uninitialized);
            QRandomGenerator gen(7);
            for (char& c : bytes) c = char(gen.bounded(256));
            fixture::writeBytes(p, bytes);
        }) << QStringLiteral("文件开头没有数据库的标志");
        QTest::newRow("text file") << Maker([](const QString& p) {
            fixture::writeBytes(p, QStringLiteral("工资表\n张三 20\n李四 30\n").toUtf8());
        }) << QStringLiteral("文件开头没有数据库的标志");
        // The start of the file survives the cut, so the marker is still there and the missing
        // half has to be noticed another way.
        QTest::newRow("cut at half") << Maker([](const QString& p) {
            fixture::makeGoodFile(p);
            QFile f(p);
            QVERIFY(f.resize(f.size() / 2));
        }) << QStringLiteral("文件不完整");
        QTest::newRow("directory") << Maker([](const QString& p) { QVERIFY(QDir().mkdir(p)); })
                                   << QStringLiteral("是一个文件夹");
        // Each is told for what it is, at once: reading a FIFO would wait for a writer forever.
        QTest::newRow("FIFO") << Maker([](const QString& p) {
            QCOMPARE(::mkfifo(QFile::encodeName(p), 0600), 0);
        }) << QStringLiteral("命名管道");
        // /dev/zero never reaches an end, so a check that simply read on would not return; the
        // link has to be followed to learn what its target is.
        QTest::newRow("link to a device")
            << Maker([](const QString& p) { QVERIFY(QFile::link(QStringLiteral("/dev/zero"), p)); })
            << QStringLiteral("设备文件（经由链接）");
        QTest::newRow("link loop") << Maker([](const QString& p) {
            QVERIFY(QFile::link(p + QStringLiteral(".b"), p));
            QVERIFY(QFile::link(p, p + QStringLiteral(".b")));
        }) << QStringLiteral("循环的链接");
        QTest::newRow("link to nothing")
            << Maker([](const QString& p) { QVERIFY(QFile::link(p + QStringLiteral(".gone"), p)); })
            << QStringLiteral("它指向的文件");
        QTest::newRow("socket") << Maker([](const QString& p) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, QFile::encodeName(p).constData(), sizeof address.sun_path - 1);
            // bind is what creates the socket file, and the file stays on disk after the
            // descriptor is closed.
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
        }) << QStringLiteral("套接字");
        // This is a sound SQLite file, so neither marker nor page damage can give it away; the
        // foreign table does.
        QTest::newRow("another program's database") << Maker([](const QString& p) {
            fixture::runSql(p, {QStringLiteral("CREATE TABLE notes (a, b)")});
        }) << QStringLiteral("不会建立的表 notes");
        QTest::newRow("missing column") << goodFileThen({QStringLiteral("ALTER TABLE JK DROP COLUMN expn")})
                                        << QStringLiteral("表 JK 缺少列 expn");
        QTest::newRow("extra column") << goodFileThen({QStringLiteral("ALTER TABLE JK ADD COLUMN note TEXT")})
                                      << QStringLiteral("表 JK 多出列 note");
        // This trigger would empty worker at the next salary row inserted, so having the right
        // tables and columns is not enough to pass.
        QTest::newRow("extra trigger")
            << goodFileThen({QStringLiteral(
                   "CREATE TRIGGER wipe AFTER INSERT ON salary BEGIN DELETE FROM worker; END")})
            << QStringLiteral("触发器 wipe");
        QTest::newRow("extra view") << goodFileThen(
                                           {QStringLiteral("CREATE VIEW pay AS SELECT * FROM salary")})
                                    << QStringLiteral("视图 pay");
        // The name temp_ffb is still there after the swap, so looking up names is not enough; the
        // kind of object has to be compared too.
        QTest::newRow("view in place of a table")
            << goodFileThen({QStringLiteral("DROP TABLE temp_ffb"),
                             QStringLiteral("CREATE VIEW temp_ffb AS SELECT 1 AS xh, 2 AS workername")})
            << QStringLiteral("temp_ffb 是一个视图");
        // A unique index changes what can be saved: a second salary row with the same day and id
        // would fail. The plain extra index near the top passes.
        QTest::newRow("extra index") << goodFileThen({QStringLiteral(
                                            "CREATE UNIQUE INDEX one_a_day ON salary (day, id)")})
                                     << QStringLiteral("索引 one_a_day");
        QTest::newRow("our index name, other columns")
            << goodFileThen({QStringLiteral("DROP INDEX salary_by_day"),
                             QStringLiteral("CREATE UNIQUE INDEX salary_by_day ON salary (day, id)")})
            << QStringLiteral("索引 salary_by_day 的定义");
        QTest::newRow("the charts' index, other columns")
            << goodFileThen({QStringLiteral("DROP INDEX salary_by_day_work"),
                             QStringLiteral("CREATE INDEX salary_by_day_work ON salary (day, id)")})
            << QStringLiteral("索引 salary_by_day_work 的定义");
        // The file keeps its header, so the damage shows when the page itself is examined.
        QTest::newRow("overwritten salary page") << Maker([](const QString& p) {
            fixture::makeGoodFile(p);
                        QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(fixture::salaryPageOffset(p));
            f.write(QByteArray(1000, '\x5a'));
        }) << QStringLiteral("文件已损坏");
        // The digest and listing compared afterwards mean the unfinished save must be reported
        // without being completed or rolled back.
        QTest::newRow("interrupted save beside it") << Maker([](const QString& p) {
            fixture::makeGoodFile(p);
            fixture::leaveInterruptedSave(p);
        }) << QStringLiteral("上一次保存没有完成");
    }
    void describesEveryWrongFileAndLeavesItAlone() {
        QFETCH(Maker, make);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        make(path);
        // Taken after make, so extra files a row creates, such as the second link of the loop,
        // belong to the starting state. The listing shows files that appear or go; the digest
        // shows a change that keeps the size.
        const QStringList before = fixture::folderListing(dir.path());
        const QByteArray digest = fixture::digest(path);

        const QString problem = filecheck::problem(path);
        if (expected.isEmpty()) {
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        } else {
            QVERIFY2(problem.contains(expected), qPrintable(problem));
        }
        QCOMPARE(fixture::digest(path), digest);
        QCOMPARE(fixture::folderListing(dir.path()), before);
    }

    void engineMessageIsKeptAsDetail() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(fixture::salaryPageOffset(path));
        f.write(QByteArray(1000, '\x5a'));
        // Closed by hand because f is still in scope when problem reads the path, and buffered
        // bytes might not be on disk yet.
        f.close();
        const QStringList lines = filecheck::problem(path).split(QLatin1Char('\n'));
        QVERIFY(lines.size() >= 2);
        QVERIFY2(lines[1].startsWith(QStringLiteral("详细信息：")), qPrintable(lines.join('\n')));
        QVERIFY2(lines[0].contains(QStringLiteral("恢复")), qPrintable(lines[0]));
    }

    // A separate process holds the lock until its standard input closes. The test checks the file
    // while it is held, then lets the child end and checks again, which shows that the lock alone
    // was the reason for the refusal.
    void fileLockedByAnotherProgram() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        QProcess holder;
        QVERIFY(fixture::startChild(holder, {QStringLiteral("--hold-lock"), path}));
        // Without this wait the check could run before the child has the lock and find nothing
        // wrong.
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));
        const QStringList before = fixture::folderListing(dir.path());
        const QByteArray digest = fixture::digest(path);

        const QString problem = filecheck::problem(path);
        QVERIFY2(problem.contains(QStringLiteral("正被另一个程序使用")), qPrintable(problem));
        QVERIFY2(problem.contains(QStringLiteral("database is locked")), qPrintable(problem));
        QCOMPARE(fixture::digest(path), digest);
        QCOMPARE(fixture::folderListing(dir.path()), before);

        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished());
        QVERIFY(filecheck::problem(path).isEmpty());
    }

    void fileThatCannotBeRead() {
        // Root reads any file whatever its mode, so the check then runs in a child that has dropped to
        // an unprivileged user.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.mdb"));
        fixture::makeGoodFile(path);
        // A temporary directory is open to its owner alone, so the unprivileged child needs read
        // and execute for others to get as far as db.mdb; otherwise the folder would be what stops
        // it.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        const QByteArray digest = fixture::digest(path);
        const QString problem = fixture::runChild({QStringLiteral("--check"), path}, true);
        QVERIFY2(problem.contains(QStringLiteral("没有权限读取")), qPrintable(problem));
        QVERIFY2(problem.contains(QStringLiteral("详细信息：")), qPrintable(problem));
        QCOMPARE(fixture::digest(path), digest);
        QVERIFY(!QFile::exists(filecheck::journalPath(path)));
    }
};

int main(int argc, char** argv) {
    // Must come before QTest::qExec, which would take --hold-lock or --check for unknown options
    // of its own. A child run yields an exit code of 0 or more and ends here; a negative value
    // means an ordinary test run.
    if (int code = fixture::handleChildMode(argc, argv); code >= 0) return code;
    QCoreApplication app(argc, argv);
    TestFileCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_file_check.moc"

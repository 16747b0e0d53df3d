// The server side of Database: connecting, setting up an empty payroll database, transactions that
// take turns with other clerks' transactions, and a connection the server dropped.

#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "store/database.h"
#include "store/server/server_errors.h"
#include "store/server/server_schema.h"

namespace {

// Every writing transaction of every clerk takes this lock first and holds it to its end, so writers
// take turns as they do on the embedded file. A transaction is a few milliseconds of statements with
// no question to the user inside it, so nobody waits long; readers never wait for it.
constexpr qint64 kWriterLock = 0x7061'7972'6f6c'6cLL;

DbError connectFailure(const QSqlError& e, const ServerAddress& where) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.driverText().trimmed();
    QString state = e.nativeErrorCode();
    if (state.isEmpty() && (text.contains(QLatin1String("no password supplied")) ||
                            text.contains(QLatin1String("password authentication failed"))))
        state = QStringLiteral("28P01");
    return DbError(explainServerError(state, text, where.describe()), state);
}

}  // namespace

bool DbError::isPasswordRefusal() const {
    return state_ == QLatin1String("28P01") || state_ == QLatin1String("28000");
}

void Database::openServer() {
    QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                          ? QSqlDatabase::database(connectionName_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
    if (!db.isValid())
        throw DbError(
            QStringLiteral("这台电脑上缺少连接 PostgreSQL 服务器所需的组件（Qt 的 QPSQL 驱动）。"
                           "请安装 libqt6sql6-psql 后再试。"));
    db.setHostName(server_->host);
    db.setPort(server_->port);
    db.setDatabaseName(server_->database);
    db.setUserName(server_->user);
    db.setPassword(password_);
    // A server that does not answer is reported within seconds instead of the library's two minutes.
    db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=varelt-payroll"));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db.close();
        throw connectFailure(e, *server_);
    }
    try {
        setUpServer();
    } catch (...) {
        db.close();
        throw;
    }
}

void Database::setUpServer() {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    auto run = [&](const QString& sql) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            const QSqlError e = q.lastError();
            const QString text = e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText();
            throw DbError(explainServerError(e.nativeErrorCode(), text, server_->describe()),
                          e.nativeErrorCode());
        }
        return q;
    };
    // A clerk waits at most this long for a row another clerk's transaction holds, then is told so.
    run(QStringLiteral("SET lock_timeout = '15s'"));
    run(QStringLiteral("SET client_min_messages = warning"));
    run(QStringLiteral("SET DateStyle = 'ISO, YMD'"));

    QString problem = serverschema::check([&](const QString& sql) { return run(sql); });
    if (problem == serverschema::kEmpty) {
        try {
            run(QStringLiteral("BEGIN"));
            run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriterLock));
            // Two clerks starting on a new database at once: the second finds the tables made.
            if (serverschema::check([&](const QString& sql) { return run(sql); }) == serverschema::kEmpty)
                for (const QString& sql : serverschema::createStatements()) run(sql);
            run(QStringLiteral("COMMIT"));
        } catch (const DbError& e) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            if (e.state() == QLatin1String("42501"))
                throw DbError(QStringLiteral("%1还是空的，需要先建立工资数据的表，但用户 %2 没有建表的权限。"
                                             "请让管理员用数据库的所有者第一次连接，程序会自动建好这些表；"
                                             "之后其他用户就可以连接了。")
                                      .arg(server_->describe(), server_->user) +
                                  QLatin1Char('\n') + e.message().section(QLatin1Char('\n'), -1),
                              e.state());
            throw;
        }
        problem.clear();
    }
    if (!problem.isEmpty()) throw DbError(QStringLiteral("%1不能使用：%2").arg(server_->describe(), problem));

    // The pay sheet's table is every clerk's own: each connection fills and reads a temporary table
    // of the same name, which hides the shared one.
    run(serverschema::temporaryPaySheetTable());

    QSqlQuery q = run(serverschema::writableQuery());
    writable_ = q.next() && q.value(0).toBool();
}

QString Database::serverWriteWarning() const {
    return QStringLiteral(
               "用户 %1 在%2中只能查看数据：现在只能查看和打印，保存、添加、修改和删除都会失败。"
               "如需录入，请让管理员授予这个用户修改数据的权限，或换一个用户连接。")
        .arg(server_->user, server_->describe());
}

void Database::serverTransaction(const std::function<void()>& body) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    for (int attempt = 1;; ++attempt) {
        try {
            exec(QStringLiteral("BEGIN"));
            transactionDepth_ = 1;
            // A retried attempt runs body again from the start: what the broken-off one noted never
            // reached the server.
            pending_ = {};
            exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriterLock));
            body();
            exec(QStringLiteral("COMMIT"));
            transactionDepth_ = 0;
            return;
        } catch (const DbError& e) {
            transactionDepth_ = 0;
            pending_ = {};
            if (e.state() == QLatin1String("08006"))
                lost_ = true;
            else if (isOpen())
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            if (!isServerRetryable(e.state())) throw;
            if (attempt == kTransactionAttempts)
                throw DbError(serverBusyMessage(e.message().section(QLatin1Char('\n'), -1)), e.state());
            // The other writer is given a moment to finish; a random part keeps two retries apart.
            QThread::msleep(20 * attempt + QRandomGenerator::global()->bounded(20));
        } catch (...) {
            transactionDepth_ = 0;
            pending_ = {};
            if (isOpen()) QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
}

// The server engine: connecting, setting up an empty payroll database, transactions that take turns
// with other clerks' transactions, and the error mapping that tells a dropped connection from a refusal.

#include "store/server/server_engine.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <functional>

#include "store/database.h"
#include "store/dialect.h"
#include "store/server/server_errors.h"
#include "store/server/server_schema.h"
#include "store/tables.h"

namespace {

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

ServerEngine::ServerEngine(ServerAddress address, QString password)
    : address_(std::move(address)), password_(std::move(password)) {}

const Dialect& ServerEngine::dialect() const {
    return serverDialect();
}

void ServerEngine::open(const QString& connection) {
    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                         : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    if (!db.isValid())
        throw DbError(
            QStringLiteral("这台电脑上缺少连接 PostgreSQL 服务器所需的组件（Qt 的 QPSQL 驱动）。"
                           "请安装 libqt6sql6-psql 后再试。"));
    db.setHostName(address_.host);
    db.setPort(address_.port);
    db.setDatabaseName(address_.database);
    db.setUserName(address_.user);
    db.setPassword(password_);
    // A server that does not answer is reported within seconds instead of the library's two minutes.
    db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=varelt-payroll"));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db.close();
        throw connectFailure(e, address_);
    }
    try {
        setUp(db);
    } catch (...) {
        db.close();
        throw;
    }
}

void ServerEngine::setUp(QSqlDatabase& db) {
    auto run = [&](const QString& sql) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            const QSqlError e = q.lastError();
            const QString text = e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText();
            throw DbError(explainServerError(e.nativeErrorCode(), text, address_.describe()),
                          e.nativeErrorCode());
        }
        return q;
    };
    // A clerk waits at most this long for a row another clerk's transaction holds, then is told so.
    run(QStringLiteral("SET lock_timeout = '15s'"));
    run(QStringLiteral("SET client_min_messages = warning"));
    run(QStringLiteral("SET DateStyle = 'ISO, YMD'"));

    QString problem = serverschema::check([&](const QString& sql) { return run(sql); });
    // Making or upgrading the tables is one transaction under the set-up lock: two clerks starting at once
    // take turns, and the second finds the work done (check() again says so). A user without the right
    // to create tables is told to have the owner connect once; `refusal` names the state of the database.
    auto changeSchema = [&](const QString& state, const std::function<void()>& work, const QString& refusal) {
        try {
            run(QStringLiteral("BEGIN"));
            run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(serverschema::kSetUpLock));
            if (serverschema::check([&](const QString& sql) { return run(sql); }) == state) work();
            run(QStringLiteral("COMMIT"));
        } catch (const DbError& e) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            if (e.state() == QLatin1String("42501"))
                throw DbError(refusal.arg(address_.describe(), address_.user) + QLatin1Char('\n') +
                                  e.message().section(QLatin1Char('\n'), -1),
                              e.state());
            throw;
        }
    };
    if (problem == serverschema::kEmpty) {
        changeSchema(
            problem, [&] { for (const QString& sql : serverschema::createStatements()) run(sql); },
            QStringLiteral("%1还是空的，需要先建立工资数据的表，但用户 %2 没有建表的权限。"
                           "请让管理员用数据库的所有者第一次连接，程序会自动建好这些表；之后其他用户就可以连接了。"));
        problem.clear();
    } else if (problem == serverschema::kOlder) {
        // The first clerk to connect after the program was updated adds what the new version keeps: the
        // database is of one version or the other, never of half of each.
        changeSchema(
            problem,
            [&] {
                QSqlQuery v = run(QStringLiteral("SELECT max(version) FROM payroll_version"));
                const int version = v.next() ? v.value(0).toInt() : 0;
                for (const QString& sql : serverschema::upgradeStatements(version)) run(sql);
            },
            QStringLiteral("%1由较早版本的程序建立，需要为新版本添加数据表，但用户 %2 没有建表的"
                           "权限。请让管理员用数据库的所有者连接一次，程序会自动添加；之后其他用户就可以连接了。"));
        problem.clear();
    }
    if (!problem.isEmpty()) throw DbError(QStringLiteral("%1不能使用：%2").arg(address_.describe(), problem));

    // The pay sheet's table is every clerk's own: each connection fills and reads a temporary table
    // of the same name, which hides the shared one.
    run(serverschema::temporaryPaySheetTable());

    QSqlQuery q = run(serverschema::writableQuery());
    writable_ = q.next() && q.value(0).toBool();
}

QString ServerEngine::writeWarning() const {
    if (writable_) return {};
    return QStringLiteral(
               "用户 %1 在%2中只能查看数据：现在只能查看和打印，保存、添加、修改和删除都会失败。"
               "如需录入，请让管理员授予这个用户修改数据的权限，或换一个用户连接。")
        .arg(address_.user, address_.describe());
}

QString ServerEngine::notOpenMessage() const {
    return QStringLiteral("没有连接%1，不能读写。请在“连接设置”中重新连接。").arg(location());
}

QString ServerEngine::locationLine() const {
    return QStringLiteral("数据库：") + location();
}

DbError ServerEngine::failure(const QSqlError& e) const {
    // The SQLSTATE travels with the message, so that a transaction can tell a conflict with another
    // writer from a real refusal, and a dropped connection from both.
    const QString text = e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText();
    QString state = e.nativeErrorCode();
    // The driver reports a connection it found closed with no state of the server's own.
    if (isServerConnectionLost(state, text) ||
        (state.isEmpty() && e.type() == QSqlError::ConnectionError))
        state = QStringLiteral("08006");
    return DbError(explainServerError(state, text, QStringLiteral("数据库服务器")), state);
}

QVariant ServerEngine::bindable(const QVariant& v) const {
    // The driver writes a bound double with six digits, so 0.30000000000000004 would be stored as 0.3;
    // as the shortest text that reads back to the same double it arrives exactly.
    if (v.typeId() == QMetaType::Double && !v.isNull()) return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v;
}

QStringList ServerEngine::beginTransaction() const {
    // Every writing transaction of every clerk takes this lock first and holds it to its end, so writers
    // take turns as they do on the embedded file. It needs the right to change a payroll table: a user
    // who may only read cannot take it and keep the clerks waiting. Readers never wait for it. A
    // transaction is a few milliseconds of statements with no question to the user inside it.
    return {QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE payroll_version IN SHARE ROW EXCLUSIVE MODE")};
}

bool ServerEngine::mayRetry(const DbError& failure, bool bodyStarted) const {
    // A connection found gone before the body was sent (the server restarted since the last action)
    // has written nothing: the transaction runs again on a new one.
    if (failure.state() == QLatin1String("08006")) return !bodyStarted;
    return isServerRetryable(failure.state());
}

DbError ServerEngine::gaveUp(const DbError& last) const {
    if (!isServerRetryable(last.state())) return last;
    return DbError(serverBusyMessage(last.message().section(QLatin1Char('\n'), -1)), last.state());
}

void ServerEngine::waitBeforeAttempt(int attempt) const {
    // The other writer is given a moment to finish; a random part keeps two retries apart.
    QThread::msleep(20 * (attempt - 1) + QRandomGenerator::global()->bounded(20));
}

namespace {

// One column of the rows as an array literal the server reads in one piece: numbers as the shortest text
// that reads back to the same double, which the server parses exactly; NULL bare; everything else quoted
// with its quotes and backslashes escaped, so an empty text stays apart from NULL.
QString arrayText(const QVector<QVariantList>& rows, int column) {
    QString out;
    out.reserve(rows.size() * 12 + 2);
    out += QLatin1Char('{');
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r) out += QLatin1Char(',');
        const QVariant v = rows[r].value(column);
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr: out += QLatin1String("NULL"); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort: out += QString::number(v.toLongLong()); break;
        case QMetaType::Bool: out += v.toBool() ? QLatin1String("1") : QLatin1String("0"); break;
        case QMetaType::Double:
        case QMetaType::Float:
            if (v.isNull())
                out += QLatin1String("NULL");
            else
                out += QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            break;
        default: {
            out += QLatin1Char('"');
            const QString text = v.toString();
            for (const QChar c : text) {
                if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
                out += c;
            }
            out += QLatin1Char('"');
        }
        }
    }
    out += QLatin1Char('}');
    return out;
}

}  // namespace

void ServerEngine::writeRows(Database& db, const RowWrite& write) const {
    if (write.rows.isEmpty()) return;
    // A statement per row would cost a round trip each, and a JSON text of objects parses every row's
    // column names again on both sides: each column goes as one array, and the server reads them side by
    // side as a table r, in the rows' order.
    QStringList arrays, names, fromR;
    QVariantList binds;
    for (int c = 0; c < write.columns.size(); ++c) {
        const QString& name = write.columns[c];
        arrays << QStringLiteral("CAST(? AS %1[])").arg(tables::serverType(write.table, name));
        names << name;
        fromR << QStringLiteral("r.") + name;
        binds << arrayText(write.rows, c);
    }
    const QString from = QStringLiteral("unnest(%1) WITH ORDINALITY AS r(%2, n)")
                             .arg(arrays.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")));
    if (write.key.isEmpty()) {
        db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY r.n")
                    .arg(write.table, names.join(QStringLiteral(", ")), fromR.join(QStringLiteral(", ")), from),
                binds);
        return;
    }
    QStringList sets;
    for (const QString& n : names)
        if (n != write.key) sets << QStringLiteral("%1 = r.%1").arg(n);
    db.exec(QStringLiteral("UPDATE %1 SET %2 FROM %3 WHERE %1.%4 = r.%4")
                .arg(write.table, sets.join(QStringLiteral(", ")), from, write.key),
            binds);
}

qint64 ServerEngine::rowsWritten(Database& db) const {
    return db.scalar(QStringLiteral("SELECT coalesce(sum(n_tup_ins + n_tup_upd + n_tup_del), 0)"
                                    " FROM pg_stat_xact_user_tables WHERE relname <> 'temp_ffb'"))
        .toLongLong();
}

void ServerEngine::afterBulkWrite(Database& db) const {
    // On a server just filled, the planner knows nothing of the rows yet: a month's settlement took
    // several times the file's time until the statistics were made. VACUUM runs outside a transaction.
    db.exec(QStringLiteral("VACUUM ANALYZE"));
}

QString ServerEngine::draftPath() const {
    // The address names host, port, database and user: another database never sees this draft.
    const QByteArray name =
        QCryptographicHash::hash(address_.url().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/varelt-payroll/drafts/server-%1.draft").arg(QString::fromLatin1(name));
}

QString ServerEngine::passwordQuestion() const {
    return QStringLiteral("%1\n用户 %2 的密码：").arg(address_.describe(), address_.user);
}

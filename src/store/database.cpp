#include "store/database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <utility>

#include <sqlite3.h>

#include "store/dialect.h"
#include "store/file/engine_errors.h"
#include "store/file/file_check.h"
#include "store/file/file_steps.h"
#include "store/file/leftovers.h"
#include "store/file/raw_sqlite.h"
#include "store/file/schema.h"
#include "store/server/server_errors.h"

namespace {

QString engineMessage(const QSqlError& e) {
    // The driver's text is what the engine said; fall back to Qt's summary when it is empty. The driver
    // passes the engine's result code as the native code.
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    return explainEngineError(e.nativeErrorCode().toInt(), text);
}

// Lets the engine roll back the journal an interrupted save left beside the file: the first read on a
// read-write connection does it. Empty on success; otherwise why it could not be done.
QString rollBackInterruptedSave(const QString& path) {
    raw::Connection connection;
    if (connection.open(path, SQLITE_OPEN_READWRITE) == SQLITE_OK) {
        sqlite3_busy_timeout(connection.handle(), 250);
        try {
            raw::Statement read(connection.handle(), QStringLiteral("SELECT count(*) FROM sqlite_schema"));
            read.next();
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }
    return explainEngineError(raw::errorCode(connection.handle()), raw::errorText(connection.handle()));
}

sqlite3* handleOf(QSqlDatabase& db) {
    QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3**>(v.data());
    return nullptr;
}

bool onServer(const QSqlQuery& q) {
    return q.driver() && q.driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

// A refused statement as the user reads it; on a server the SQLSTATE travels with it, so that a
// transaction can tell a conflict with another writer from a real refusal.
DbError failureOf(const QSqlQuery& q) {
    if (!onServer(q)) return DbError(engineMessage(q.lastError()));
    const QSqlError e = q.lastError();
    const QString text = e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText();
    QString state = e.nativeErrorCode();
    if (isServerConnectionLost(state, text)) state = QStringLiteral("08006");
    return DbError(explainServerError(state, text, QStringLiteral("数据库服务器")), state);
}

// The server driver writes a bound double with six digits, so 0.30000000000000004 would be stored as
// 0.3; as the shortest text that reads back to the same double it arrives exactly.
QVariant bindable(const QVariant& v, bool server) {
    if (server && v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v;
}

QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("payroll-%1").arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

DbError changedElsewhere(const QString& what, const QStringList& names) {
    return DbError(QStringLiteral("以下%1已被其他窗口或其他电脑上的程序修改或删除：%2。"
                                  "这次的修改没有保存。请重新打开后再改。")
                       .arg(what, names.join(QStringLiteral("、"))));
}

Query::~Query() {
    q_.finish();
    if (sql_.isEmpty()) return;
    if (const std::shared_ptr<KeptStatements> keeper = keeper_.lock())
        keeper->idle.try_emplace(std::move(sql_), std::move(q_));
}

int Query::column(const QString& name) const {
    int i = q_.record().indexOf(name);
    if (i < 0) throw DbError(QStringLiteral("结果中没有列 %1").arg(name));
    return i;
}

Database::Database(QString absolutePath)
    : path_(std::move(absolutePath)), connectionName_(nextConnectionName()) {
    // Every path the program uses is absolute: the program folder plus a file name.
    Q_ASSERT(QFileInfo(path_).isAbsolute());
}

Database::Database(ServerAddress server, QString password)
    : server_(std::move(server)), password_(std::move(password)), connectionName_(nextConnectionName()) {}

const Dialect& Database::dialect() const {
    return isServer() ? serverDialect() : fileDialect();
}

QString Database::location() const {
    return isServer() ? server_->describe() : QDir::toNativeSeparators(path_);
}

Database::~Database() {
    close();
    QSqlDatabase::removeDatabase(connectionName_);
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen();
}

void Database::open() {
    if (isOpen()) return;
    if (isServer()) {
        openServer();
        return;
    }
    const QFileInfo info(path_);
    const bool existed = info.exists() || info.isSymLink();
    const QString fileName = info.fileName();
    auto refuse = [&](const QString& what) {
        // The path goes before the engine's detail line, so the bookkeeper reads our sentence first.
        QString text = what;
        const qsizetype detail = text.indexOf(QStringLiteral("\n详细信息："));
        const QString where = QStringLiteral("\n文件位置：%1").arg(QDir::toNativeSeparators(path_));
        text.insert(detail < 0 ? text.size() : detail, where);
        return DbError(QStringLiteral("数据库文件 %1 无法使用：%2").arg(fileName, text));
    };

    if (existed) {
        if (QString problem = filecheck::headerProblem(path_); !problem.isEmpty()) throw refuse(problem);
        // A save cut short by a crash leaves its journal beside the file, and until the engine has rolled
        // it back the file holds half a save. A read-only connection cannot roll back, so one read-write
        // connection does it before anything reads the file. The journal is the only copy of what the
        // save overwrote: it is never deleted by hand.
        if (filecheck::hasJournal(path_)) {
            if (QString problem = rollBackInterruptedSave(path_); !problem.isEmpty()) throw refuse(problem);
        }
        if (QString problem = filecheck::problem(path_, filecheck::Depth::Layout); !problem.isEmpty())
            throw refuse(problem);
        // The engine keeps its journal beside the file a link leads to: that folder must take it.
        const QFileInfo real(leftovers::realPath(path_));
        writable_ = !openElsewhere_ && real.isWritable() && QFileInfo(real.absolutePath()).isWritable();
        // A journal the engine ignores would make every backup refuse the file as busy.
        if (writable_) leftovers::removeIgnoredJournal(path_);
    } else {
        if (openElsewhere_) throw refuse(QStringLiteral("文件不存在，只读方式无法新建。"));
        writable_ = true;
    }

    QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                          ? QSqlDatabase::database(connectionName_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(path_);
    // A file or folder that cannot be written is still shown: the bookkeeper can read and print, and is
    // told at start-up that nothing can be saved, before he types a day.
    db.setConnectOptions(writable_ ? QString() : QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        const QString problem = engineMessage(db.lastError());
        db.close();
        throw refuse(problem);
    }

    try {
        configure();
        if (!existed) {
            schema::create(db);
        } else if (!schema::missingTables(db).isEmpty()) {
            if (writable_) {
                upgradeCopy_ = keepCopyBeforeUpgrade(db);
            } else {
                schema::standInForMissing(db);
            }
        }
        if (writable_) schema::ensureIndexes(db);
    } catch (const DbError& e) {
        db.close();
        // A new file whose tables could not all be made is not left behind half-made.
        if (!existed) {
            QFile::remove(path_);
            QFile::remove(filecheck::journalPath(path_));
        }
        throw refuse(e.message());
    }
}

QString Database::keepCopyBeforeUpgrade(QSqlDatabase& db) {
    // The copy is read with no lock of ours held: closing a second handle on the file would drop the
    // engine's locks on it. A commit of another writer during the copy moves data_version, and then the
    // copy is made again; once the upgrade's transaction holds the write lock, nobody else can commit.
    auto dataVersion = [&] {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
            throw DbError(engineMessage(q.lastError()));
        return q.value(0).toLongLong();
    };
    const QString real = leftovers::realPath(path_);
    const QString kept =
        filesteps::datedNameBeside(real, QStringLiteral("db-before-upgrade"), QStringLiteral(".gzbk"));
    for (int attempt = 0;; ++attempt) {
        const qint64 before = dataVersion();
        filesteps::TempFile temp(filesteps::tempNameBeside(kept));
        filesteps::copyDurably(real, temp.path());
        const bool done = schema::upgrade(db, [&] {
            if (dataVersion() != before && attempt < 3) return false;
            filesteps::replace(temp.path(), kept);
            temp.release();
            return true;
        });
        if (done) break;
    }
    return kept;
}

QString Database::writeWarning() const {
    if (writable_) return {};
    if (isServer()) return serverWriteWarning();
    if (openElsewhere_)
        return QStringLiteral(
                   "数据文件 %1 "
                   "已在本程序的另一个窗口中打开，这个窗口只能查看和打印：保存、添加、修改和删除都会失败。"
                   "要录入，请回到另一个窗口。\n文件位置：%2")
            .arg(QFileInfo(path_).fileName(), QDir::toNativeSeparators(path_));
    return QStringLiteral(
               "数据文件 %1 或它所在的文件夹不能写入：现在只能查看和打印，保存、添加、修改和删除都会失败。"
               "请关闭程序，把程序和 %1 放到可以写入的文件夹（或取消文件的“只读”属性）后再启动。\n"
               "文件位置：%2")
        .arg(QFileInfo(path_).fileName(), QDir::toNativeSeparators(path_));
}

void Database::configure() {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (sqlite3* h = handleOf(db)) {
        sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    QSqlQuery q(db);
    // A backup is a copy of this one file, so the journal must never live beside it for long (no WAL);
    // FULL makes a saved day survive a power cut.
    // A settlement over years reads a few hundred thousand index entries; a 32 MB page cache keeps a
    // repeated load from going back to the file.
    for (const char* pragma :
         {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL", "PRAGMA trusted_schema=OFF",
          "PRAGMA foreign_keys=OFF", "PRAGMA busy_timeout=2000", "PRAGMA cache_size=-32768"}) {
        if (!q.exec(QString::fromLatin1(pragma))) throw DbError(engineMessage(q.lastError()));
    }
}

void Database::dropKeptStatements() {
    // A new keeper, so that a statement still out is dropped when it comes back instead of joining the
    // next connection.
    kept_ = std::make_shared<KeptStatements>();
}

void Database::close() {
    dropKeptStatements();
    if (!QSqlDatabase::contains(connectionName_)) return;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    db.close();
    transactionDepth_ = 0;
    pending_ = {};
    lost_ = false;
}

void Database::pause() {
    close();
    paused_ = true;
}

void Database::resume() {
    paused_ = false;
    open();
}

void Database::ensureOpen() {
    if (paused_)
        throw DbError(QStringLiteral("数据文件正在备份、恢复或压缩，暂时不能读写。请等这项操作完成后再试。"));
    // A connection the server dropped is opened again here, once per statement: if the server is
    // still away, this statement fails saying so and the next one tries again.
    if (lost_) {
        if (transactionDepth_ > 0)
            throw DbError(
                QStringLiteral("与%1的连接中断了，这次的操作没有完成。请再试一次。").arg(location()),
                QStringLiteral("08006"));
        dropKeptStatements();
        QSqlDatabase::database(connectionName_, false).close();
        openServer();
        lost_ = false;
        return;
    }
    if (!isOpen()) {
        if (isServer())
            throw DbError(QStringLiteral("没有连接%1，不能读写。请在“连接设置”中重新连接。").arg(location()));
        throw DbError(QStringLiteral("数据库文件 %1 没有打开，不能读写。请关闭程序，排除问题后再启动。")
                          .arg(QFileInfo(path_).fileName()));
    }
}

QSqlQuery Database::run(const QString& sql, const QVariantList& binds, bool keep) {
    ensureOpen();
    // A kept statement is taken out of the connection's store while it is read, so that a second read
    // of the same text at the same time prepares its own. One taken out is prepared already.
    bool prepared = false;
    auto fresh = [&] {
        if (keep) {
            const auto idle = kept_->idle.find(sql);
            if (idle != kept_->idle.end()) {
                QSqlQuery q = std::move(idle->second);
                kept_->idle.erase(idle);
                prepared = true;
                return q;
            }
        }
        prepared = false;
        QSqlQuery q(QSqlDatabase::database(connectionName_, false));
        // Read forward only, the file's rows one at a time and the server's as they arrive, so a read of a
        // whole table never sits in memory at once; the server's kept reads are a page's worth and
        // arrive in one piece, which is faster than a message per row.
        q.setForwardOnly(!(keep && isServer()));
        return q;
    };
    // A server cannot prepare BEGIN or COMMIT, and a statement without parameters is sent once instead
    // of being prepared, run and dropped, unless it is kept.
    auto attempt = [&](QSqlQuery& query) {
        if (!keep && isServer() && binds.isEmpty()) return query.exec(sql);
        if (!prepared && !query.prepare(sql)) return false;
        for (int i = 0; i < binds.size(); ++i) query.bindValue(i, bindable(binds[i], isServer()));
        return query.exec();
    };
    QSqlQuery q = fresh();
    if (attempt(q)) return q;
    DbError failure = failureOf(q);
    if (failure.state() == QLatin1String("08006")) {
        lost_ = true;
        // A read outside a transaction changes nothing, so it is safe to ask again on a new connection
        // at once; a write might have reached the server before the line dropped, so it is reported.
        const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        if (transactionDepth_ == 0 && (verb == QLatin1String("SELECT") || verb == QLatin1String("WITH"))) {
            q = QSqlQuery();
            ensureOpen();
            QSqlQuery again = fresh();
            if (attempt(again)) return again;
            failure = failureOf(again);
            if (failure.state() == QLatin1String("08006")) lost_ = true;
        }
    }
    throw failure;
}

void Database::exec(const QString& sql, const QVariantList& binds) {
    run(sql, binds).finish();
}

Query Database::query(const QString& sql, const QVariantList& binds) {
    return Query(run(sql, binds));
}

Query Database::keptQuery(const QString& sql, const QVariantList& binds) {
    return Query(run(sql, binds, true), kept_, sql);
}

QVariant Database::scalar(const QString& sql, const QVariantList& binds) {
    Query q = query(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

void Statement::run(const QVariantList& values) {
    const bool server = onServer(q_);
    for (int i = 0; i < values.size(); ++i) q_.bindValue(i, bindable(values[i], server));
    if (!q_.exec()) throw failureOf(q_);
}

Statement Database::prepare(const QString& sql) {
    ensureOpen();
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    if (!q.prepare(sql)) {
        DbError failure = failureOf(q);
        if (failure.state() == QLatin1String("08006")) lost_ = true;
        throw failure;
    }
    return Statement(std::move(q));
}

int Database::firstGapId(const QString& table, const QString& column) {
    // Table and column names are the program's own constants, never user input.
    Query q = query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(column, table));
    int candidate = 1;
    while (q.next()) {
        if (q.integer(0) != candidate) break;
        ++candidate;
    }
    return candidate;
}

void Database::transaction(const std::function<void()>& body) {
    if (transactionDepth_ > 0) {
        body();
        return;
    }
    if (isServer()) {
        serverTransaction(body);
    } else {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        transactionDepth_ = 1;
        pending_ = {};
        try {
            body();
            exec(QStringLiteral("COMMIT"));
            transactionDepth_ = 0;
        } catch (...) {
            transactionDepth_ = 0;
            pending_ = {};
            if (isOpen()) {
                QSqlQuery rollback(QSqlDatabase::database(connectionName_, false));
                rollback.exec(QStringLiteral("ROLLBACK"));
            }
            throw;
        }
    }
    // The listener hears the change only now that it is on file; what it does next may write again.
    const Changes committed = std::exchange(pending_, {});
    if (!committed.isEmpty() && listener_) listener_(committed);
}

void Database::note(const Changes& change) {
    if (transactionDepth_ > 0)
        pending_.merge(change);
    else if (listener_)
        listener_(change);
}

#include "store/database.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include "store/schema.h"

namespace {

QString engineMessage(const QSqlError& e) {
    // The driver's text is what the engine said; fall back to Qt's summary when it is empty.
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    return text;
}

sqlite3* handleOf(QSqlDatabase& db) {
    QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3**>(v.data());
    return nullptr;
}

QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("payroll-%1").arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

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

Database::~Database() {
    close();
    QSqlDatabase::removeDatabase(connectionName_);
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen();
}

void Database::open() {
    if (isOpen()) return;
    const bool existed = QFileInfo::exists(path_);
    QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                          ? QSqlDatabase::database(connectionName_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(path_);
    // An existing file is first opened read-only, so that a file that turns out not to be ours is left
    // exactly as it was.
    db.setConnectOptions(existed ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
    const QString fileName = QFileInfo(path_).fileName();
    auto refuse = [&](const QString& what) {
        db.close();
        return DbError(QStringLiteral("数据库文件 %1 无法使用：%2\n(%3)").arg(fileName, what, path_));
    };
    if (!db.open()) throw refuse(engineMessage(db.lastError()));

    if (existed) {
        QString problem = schema::layoutProblem(db);
        if (!problem.isEmpty()) throw refuse(problem);
        // The roster and the records are checked page by page. salary is left out: on ten years of data
        // its check alone takes about a second, and the program must start at once.
        for (const char* table : {"worker", "worker_class", "JK", "temp_ffb"}) {
            QSqlQuery check(db);
            if (!check.exec(QStringLiteral("PRAGMA quick_check(%1)").arg(QLatin1String(table))) ||
                !check.next())
                throw refuse(engineMessage(check.lastError()));
            if (check.value(0).toString() != QLatin1String("ok"))
                throw refuse(QStringLiteral("文件已损坏（%1）").arg(check.value(0).toString()));
        }
        db.close();
        db.setConnectOptions(QString());
        if (!db.open()) throw refuse(engineMessage(db.lastError()));
    }

    try {
        configure();
        if (!existed) schema::create(db);
        schema::ensureIndexes(db);
    } catch (const DbError& e) {
        throw refuse(e.message());
    }

    if (afterConnect_ && !opening_) {
        opening_ = true;
        try {
            afterConnect_();
        } catch (...) {
            opening_ = false;
            throw;
        }
        opening_ = false;
    }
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

void Database::close() {
    if (!QSqlDatabase::contains(connectionName_)) return;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    db.close();
    transactionDepth_ = 0;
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
    if (!isOpen())
        throw DbError(QStringLiteral("数据库文件 %1 没有打开，不能读写。请关闭程序，排除问题后再启动。")
                          .arg(QFileInfo(path_).fileName()));
}

QSqlQuery Database::run(const QString& sql, const QVariantList& binds) {
    ensureOpen();
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw DbError(engineMessage(q.lastError()));
    for (const QVariant& v : binds) q.addBindValue(v);
    if (!q.exec()) throw DbError(engineMessage(q.lastError()));
    return q;
}

void Database::exec(const QString& sql, const QVariantList& binds) {
    run(sql, binds).finish();
}

Query Database::query(const QString& sql, const QVariantList& binds) {
    return Query(run(sql, binds));
}

QVariant Database::scalar(const QString& sql, const QVariantList& binds) {
    Query q = query(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

void Statement::run(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) q_.bindValue(i, values[i]);
    if (!q_.exec()) throw DbError(engineMessage(q_.lastError()));
}

Statement Database::prepare(const QString& sql) {
    ensureOpen();
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    if (!q.prepare(sql)) throw DbError(engineMessage(q.lastError()));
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
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    transactionDepth_ = 1;
    try {
        body();
        exec(QStringLiteral("COMMIT"));
        transactionDepth_ = 0;
    } catch (...) {
        transactionDepth_ = 0;
        if (isOpen()) {
            QSqlQuery rollback(QSqlDatabase::database(connectionName_, false));
            rollback.exec(QStringLiteral("ROLLBACK"));
        }
        throw;
    }
}

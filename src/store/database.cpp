#include "store/database.h"

#include <QAtomicInt>
#include <QSqlRecord>

#include <utility>

#include "store/dialect.h"

namespace {

QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("payroll-%1").arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

bool checksNotes() {
    static const bool checks = qEnvironmentVariableIsSet("PAYROLL_CHECK_NOTES");
    return checks;
}

QString Engine::actor() const {
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return user.isEmpty() ? QStringLiteral("本机用户") : user;
}

namespace {

bool isLost(const DbError& e) {
    return e.state() == QLatin1String("08006");
}

}  // namespace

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

Database::Database(const Location& where, QString password)
    : engine_(where.engine(std::move(password))), connectionName_(nextConnectionName()) {}

Database::~Database() {
    close();
    QSqlDatabase::removeDatabase(connectionName_);
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen();
}

void Database::open() {
    if (isOpen()) return;
    engine_->open(connectionName_);
    opened_ = true;
    lost_ = false;
}

void Database::dropKeptStatements() {
    // A new keeper, so that a statement still out is dropped when it comes back instead of joining the
    // next connection.
    kept_ = std::make_shared<KeptStatements>();
}

void Database::close() {
    dropKeptStatements();
    opened_ = false;
    lost_ = false;
    if (!QSqlDatabase::contains(connectionName_)) return;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    db.close();
    transactionDepth_ = 0;
    pending_ = {};
}

void Database::pause() {
    close();
    paused_ = true;
}

void Database::resume() {
    paused_ = false;
    open();
}

void Database::reconnect() {
    dropKeptStatements();
    QSqlDatabase::database(connectionName_, false).close();
    engine_->open(connectionName_);
    lost_ = false;
}

void Database::ensureOpen() {
    if (paused_)
        throw DbError(QStringLiteral("数据文件正在备份、恢复或压缩，暂时不能读写。请等这项操作完成后再试。"));
    // A connection that was open and is gone, whether a statement found it dropped or the driver closed
    // it by itself, is opened again here, once per statement: if the server is still away, this
    // statement fails saying so and the next one tries again.
    if (lost_ || (opened_ && !isOpen())) {
        if (transactionDepth_ > 0)
            throw DbError(
                QStringLiteral("与%1的连接中断了，这次的操作没有完成。请再试一次。").arg(location()),
                QStringLiteral("08006"));
        lost_ = true;
        reconnect();
        return;
    }
    if (!isOpen()) throw DbError(engine_->notOpenMessage());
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
        // Read forward only, the rows one at a time as they arrive, so a read of a whole table never sits
        // in memory at once; where the engine sends a kept read's page of rows in one piece, that is
        // faster than a message per row.
        q.setForwardOnly(!(keep && engine_->readsKeptRowsWhole()));
        return q;
    };
    auto attempt = [&](QSqlQuery& query) {
        if (!keep && engine_->sendsPlainStatementsOnce() && binds.isEmpty()) return query.exec(sql);
        if (!prepared && !query.prepare(sql)) return false;
        for (int i = 0; i < binds.size(); ++i) query.bindValue(i, engine_->bindable(binds[i]));
        return query.exec();
    };
    QSqlQuery q = fresh();
    if (attempt(q)) return q;
    DbError failure = engine_->failure(q.lastError());
    if (isLost(failure)) {
        lost_ = true;
        // A read outside a transaction changes nothing, so it is safe to ask again on a new connection
        // at once; a write might have reached the server before the line dropped, so it is reported.
        const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        if (transactionDepth_ == 0 && (verb == QLatin1String("SELECT") || verb == QLatin1String("WITH"))) {
            q = QSqlQuery();
            ensureOpen();
            QSqlQuery again = fresh();
            if (attempt(again)) return again;
            failure = engine_->failure(again.lastError());
            if (isLost(failure)) lost_ = true;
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
    for (int i = 0; i < values.size(); ++i) q_.bindValue(i, engine_->bindable(values[i]));
    if (!q_.exec()) throw engine_->failure(q_.lastError());
}

Statement Database::prepare(const QString& sql) {
    ensureOpen();
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    if (!q.prepare(sql)) {
        DbError failure = engine_->failure(q.lastError());
        if (isLost(failure)) lost_ = true;
        throw failure;
    }
    return Statement(std::move(q), *engine_);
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
    for (int attempt = 1;; ++attempt) {
        bool bodyStarted = false;
        auto rollBack = [&] {
            transactionDepth_ = 0;
            pending_ = {};
            if (!lost_ && isOpen()) QSqlQuery(QSqlDatabase::database(connectionName_, false)).exec(
                QStringLiteral("ROLLBACK"));
        };
        try {
            for (const QString& sql : engine_->beginTransaction()) {
                exec(sql);
                transactionDepth_ = 1;
            }
            // A retried attempt runs body again from the start: what the broken-off one noted never
            // reached the file.
            pending_ = {};
            bodyStarted = true;
            const qint64 writtenBefore = checksNotes() ? engine_->rowsWritten(*this) : 0;
            body();
            if (checksNotes() && listener_ && pending_.isEmpty() && engine_->rowsWritten(*this) > writtenBefore)
                throw DbError(QStringLiteral("这个事务写了数据，却没有说明改了什么：页面不会重新读取。"));
            exec(QStringLiteral("COMMIT"));
            transactionDepth_ = 0;
            break;
        } catch (const DbError& e) {
            if (isLost(e)) lost_ = true;
            rollBack();
            if (!engine_->mayRetry(e, bodyStarted)) throw;
            if (attempt >= engine_->transactionAttempts()) throw engine_->gaveUp(e);
            engine_->waitBeforeAttempt(attempt + 1);
        } catch (...) {
            rollBack();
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

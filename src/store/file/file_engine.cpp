// The file engine: opening db.mdb (checked, rolled back, upgraded or refused), the file's transaction,
// and where its side files live.

#include "store/file/file_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include "store/data_location.h"
#include "store/database.h"
#include "store/dialect.h"
#include "store/file/engine_errors.h"
#include "store/file/file_check.h"
#include "store/file/file_copies.h"
#include "store/file_steps.h"
#include "store/file/instance_lock.h"
#include "store/file/leftovers.h"
#include "store/file/raw_sqlite.h"
#include "store/file/schema.h"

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

}  // namespace

FileEngine::FileEngine(QString absolutePath) : path_(std::move(absolutePath)) {
    // Every path the program uses is absolute: the program folder plus a file name.
    Q_ASSERT(QFileInfo(path_).isAbsolute());
}

const Dialect& FileEngine::dialect() const {
    return fileDialect();
}

QString FileEngine::location() const {
    return QDir::toNativeSeparators(path_);
}

QString FileEngine::locationLine() const {
    return data_location::describe(path_);
}

DbError FileEngine::failure(const QSqlError& error) const {
    // The engine's own words would advise removing a read-only attribute, which is not why.
    if (openElsewhere_ && (error.nativeErrorCode().toInt() & 0xff) == SQLITE_READONLY) return DbError(writeWarning());
    return DbError(engineMessage(error));
}

QString FileEngine::notOpenMessage() const {
    return QStringLiteral("数据库文件 %1 没有打开，不能读写。请关闭程序，排除问题后再启动。")
        .arg(QFileInfo(path_).fileName());
}

void FileEngine::open(const QString& connection) {
    // Decided before the checks, so that a file they refuse is still never written by a second copy.
    writable_ = !openElsewhere_;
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

    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                         : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path_);
    // A file or folder that cannot be written is still shown: the bookkeeper can read and print, and is
    // told at start-up that nothing can be saved, before he types a day.
    db.setConnectOptions(writable_ ? QString() : QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        const QString problem = engineMessage(db.lastError());
        db.close();
        throw refuse(problem);
    }

    if (sqlite3* h = handleOf(db); h && checksNotes())
        sqlite3_update_hook(
            h,
            [](void* counter, int, const char*, const char* table, sqlite3_int64) {
                if (qstrcmp(table, "temp_ffb") != 0) ++*static_cast<qint64*>(counter);
            },
            &written_);
    try {
        configure(db);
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

QString FileEngine::keepCopyBeforeUpgrade(QSqlDatabase& db) {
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

QString FileEngine::writeWarning() const {
    if (writable_) return {};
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

void FileEngine::configure(QSqlDatabase& db) {
    if (sqlite3* h = handleOf(db)) {
        sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        // The extended codes tell a file replaced under this connection from one that is read-only.
        sqlite3_extended_result_codes(h, 1);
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

void FileEngine::writeRows(Database& db, const RowWrite& write) const {
    if (write.rows.isEmpty()) return;
    // The engine runs in this process and stores a bound double exactly: a prepared statement run per
    // row is its quickest way.
    QStringList names;
    for (const QString& c : write.columns) names << c;
    QString sql;
    if (write.key.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(write.table, names.join(QStringLiteral(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (const QString& n : names.mid(0, names.size() - 1)) sets << n + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                  .arg(write.table, sets.join(QStringLiteral(", ")), names.last());
    }
    Statement statement = db.prepare(sql);
    for (const QVariantList& row : write.rows) statement.run(row);
}

void FileEngine::afterBulkWrite(Database& db) const {
    db.exec(QStringLiteral("ANALYZE"));
}

QString FileEngine::draftPath() const {
    return path_ + QStringLiteral(".draft");
}

StartClaim FileEngine::claimAtStart() const {
    // Held until the program ends; the system lets go of it however the program ends.
    auto lock = std::make_shared<InstanceLock>(path_);
    StartClaim claim{lock, {}};
    if (lock->state() == InstanceLock::State::HeldByOther)
        claim.secondCopyQuestion = InstanceLock::secondCopyQuestion(path_);
    else if (lock->state() == InstanceLock::State::Held)
        // Only the one copy that holds the lock may be sure no restore or compaction is running.
        leftovers::removeInterruptedWork(path_);
    return claim;
}

std::unique_ptr<CopySteps> FileEngine::copySteps(Database& db) const {
    return std::make_unique<FileCopies>(path_, db);
}

#include "maint/maintenance.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <exception>
#include <memory>
#include <thread>

#include <sqlite3.h>

#include "maint/maintenance_internal.h"
#include "store/database.h"
#include "store/file/engine_errors.h"
#include "store/file/file_check.h"
#include "store/file/file_steps.h"
#include "store/file/leftovers.h"
#include "store/payroll_file.h"
#include "store/file/raw_sqlite.h"
#include "store/server/server_transfer.h"

namespace {

const QString kBackupSuffix = QStringLiteral(".gzbk");

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace

void maintenance_internal::runAside(const std::function<void()>& work) {
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    if (failure) std::rethrow_exception(failure);
}

namespace {

// A connection of the engine's own, outside the program's store, for one step on a closed file.
class RawFile {
public:
    RawFile(const QString& path, int flags) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, flags, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("无法打开 %1：%2").arg(shown(path), error()));
        sqlite3_extended_result_codes(h_, 1);
    }
    ~RawFile() { sqlite3_close_v2(h_); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // The engine's refusal in the sentences the start-up and the save use, its words on a detail line.
    QString error() const {
        return h_ ? explainEngineError(sqlite3_extended_errcode(h_), QString::fromUtf8(sqlite3_errmsg(h_)))
                  : QStringLiteral("内存不足");
    }

    // Runs one statement with an optional text argument; returns the first column of the first row.
    QString run(const char* sql, const QString& argument = QString()) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h_, sql, -1, &st, nullptr) != SQLITE_OK) throw DbError(error());
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
        QByteArray bound = argument.toUtf8();
        if (!argument.isNull()) sqlite3_bind_text(st, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (rc != SQLITE_DONE) throw DbError(error());
        return {};
    }

private:
    sqlite3* h_ = nullptr;
};

bool nonEmpty(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.size() > 0;
}

}  // namespace

// The engine plays a journal it finds beside a file back into that file, whatever file bears the name
// by then. So before db.mdb is replaced, a journal of the old file must be played back into the old file,
// and none may remain. With the store paused and no transaction open there is normally none; one can
// only be left by a crash or by another program writing to the file.
void maintenance_internal::settleJournal(const QString& db) {
    const QString journal = db + QStringLiteral("-journal");
    const QString wal = db + QStringLiteral("-wal");
    if (!nonEmpty(journal) && !nonEmpty(wal)) return;
    try {
        // The first read of a file with a hot journal rolls the journal back into it and deletes it.
        RawFile raw(db, SQLITE_OPEN_READWRITE);
        raw.run("SELECT count(*) FROM sqlite_master");
    } catch (const DbError&) {
        // Reported below, by the journal that is still there.
    }
    // A journal the engine ignores (its header is zero) is no save in progress.
    leftovers::removeIgnoredJournal(db);
    if (nonEmpty(journal) || nonEmpty(wal))
        throw DbError(
            QStringLiteral("数据文件旁还有未写完的日志文件（%1），可能有其他程序正在使用 %2。"
                           "请关闭其他程序，重新启动本程序后再试。")
                .arg(QFileInfo(nonEmpty(journal) ? journal : wal).fileName(), QFileInfo(db).fileName()));
}

namespace {

// The whole file, page by page; empty when the engine finds it sound.
QString quickCheckProblem(const QString& path) {
    RawFile raw(path, SQLITE_OPEN_READONLY);
    const QString result = raw.run("PRAGMA quick_check");
    return result == QLatin1String("ok") ? QString() : result;
}

}  // namespace

// The page check does not compare an index with its table, and the settlement sums through its
// covering indexes: an index that disagrees with its table would show sums no row holds. A file about
// to become db.mdb has every index rebuilt from its tables first.
void maintenance_internal::rebuildIndexes(const QString& path) {
    RawFile raw(path, SQLITE_OPEN_READWRITE);
    raw.run("PRAGMA synchronous=FULL");
    raw.run("REINDEX");
}

Maintenance::Maintenance(PayrollFile& file) : file_(file) {}

QString Maintenance::dbPath() const {
    // A server has no file on this computer.
    if (file_.path().isEmpty()) return {};
    return leftovers::realPath(file_.path());
}

QString Maintenance::siblingPath(const QString& name) const {
    return QFileInfo(dbPath()).absoluteDir().filePath(name);
}

QString Maintenance::compactTempPath() const {
    return siblingPath(QStringLiteral("db_temp.mdb"));
}

QString Maintenance::backupFileName(const QString& chosen) {
    if (chosen.isEmpty() || chosen.endsWith(kBackupSuffix, Qt::CaseSensitive)) return chosen;
    return chosen + kBackupSuffix;
}

void Maintenance::backup(const QString& target) {
    if (dbPath().isEmpty()) {
        backupServer(target);
        return;
    }
    const QString db = dbPath();
    if (filesteps::sameFile(db, target))
        throw DbError(QStringLiteral("备份没有完成：%1 就是正在使用的数据文件，不能备份到它自己上。")
                          .arg(shown(target)));
    bool replaced = false;
    try {
        file_.withFileClosed([&] {
            // A window that may not write leaves the journal to the copy that writes, which may be saving
            // right now: the copy is read under the engine's read lock, which holds such a save off until
            // the copy is complete (the lock ends with the copy, when its reading handle closes).
            raw::Connection reader;
            if (file_.db().isWritable()) {
                maintenance_internal::settleJournal(db);
            } else {
                if (reader.open(db, SQLITE_OPEN_READONLY) != SQLITE_OK) raw::fail(reader.handle());
                sqlite3_busy_timeout(reader.handle(), 5000);
                raw::exec(reader.handle(), QStringLiteral("BEGIN"));
                raw::Statement read(reader.handle(), QStringLiteral("SELECT count(*) FROM sqlite_schema"));
                read.next();
            }
            filesteps::TempFile temp(filesteps::tempNameBeside(target));
            maintenance_internal::runAside([&] { filesteps::copyDurably(db, temp.path()); });
            filesteps::replace(temp.path(), target);
            temp.release();
            replaced = true;
            // A backup leaves db.mdb as it was: the pages keep what they show.
            return false;
        });
    } catch (const DbError& e) {
        if (replaced) throw;
        throw DbError(QStringLiteral("备份没有完成，原有的文件没有改动。\n%1").arg(e.message()));
    }
}

void Maintenance::backupServer(const QString& target) {
    // The clerks go on working: the export reads one snapshot while they save.
    try {
        filesteps::TempFile temp(filesteps::tempNameBeside(target));
        servertransfer::exportTo(file_.db(), temp.path());
        filesteps::syncFile(temp.path());
        filesteps::replace(temp.path(), target);
        temp.release();
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("备份没有完成，原有的文件没有改动。\n%1").arg(e.message()));
    }
}

void Maintenance::refuseUnlessWritable(const QString& refused) const {
    // Only the window that may write replaces the file: another one would pull it from under that window.
    if (!file_.db().isWritable()) throw DbError(refused.arg(file_.db().writeWarning()));
}

void Maintenance::compact() {
    refuseUnlessWritable(QStringLiteral("压缩没有完成，数据文件没有改动。\n%1"));
    const QString db = dbPath();
    const QString out = compactTempPath();
    bool replaced = false;
    try {
        file_.withFileClosed([&] {
            maintenance_internal::settleJournal(db);
            // A db_temp.mdb is only ever ours, left by a compaction that did not finish.
            filesteps::removeIfExists(out + QStringLiteral("-journal"));
            filesteps::removeIfExists(out);
            filesteps::TempFile temp(out);
            maintenance_internal::runAside([&] {
                // The copy takes the indexes over entry by entry as they are: while it is written, the
                // indexes of db.mdb are compared with its tables on the other processor, and only
                // indexes that disagree are made again from the tables in the copy.
                filecheck::Whole compared;
                std::exception_ptr compareFailed;
                {
                    std::jthread compare([&] {
                        try {
                            compared = filecheck::wholeFile(db, false);
                        } catch (...) {
                            compareFailed = std::current_exception();
                        }
                    });
                    RawFile source(db, SQLITE_OPEN_READONLY);
                    source.run("VACUUM INTO ?1", out);
                }
                if (compareFailed) std::rethrow_exception(compareFailed);
                const QString problem = quickCheckProblem(out);
                if (!problem.isEmpty())
                    throw DbError(QStringLiteral("压缩后的文件检查不合格：%1").arg(problem));
                if (!compared.indexes.isEmpty()) maintenance_internal::rebuildIndexes(out);
                filesteps::copyPermissions(db, out);
                // The engine does not flush what VACUUM INTO writes; a commit of its own does, as every
                // save reaches the disk. Setting the header's user version to the value it has is the
                // smallest commit there is.
                RawFile written(out, SQLITE_OPEN_READWRITE);
                written.run("PRAGMA synchronous=FULL");
                written.run(QStringLiteral("PRAGMA user_version=%1").arg(written.run("PRAGMA user_version").toInt())
                                .toLatin1()
                                .constData());
            });
            filesteps::replace(out, db);
            temp.release();
            replaced = true;
            return true;
        });
    } catch (const DbError& e) {
        // Once the file is in place, only opening it again can have failed: that message stands alone.
        if (replaced) throw;
        throw DbError(QStringLiteral("压缩没有完成，数据文件没有改动。\n%1").arg(e.message()));
    }
}

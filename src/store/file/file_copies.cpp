#include "store/file/file_copies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <thread>

#include <sqlite3.h>
#include <sys/stat.h>

#include "core/clock.h"
#include "store/change_log.h"
#include "store/database.h"
#include "store/engine.h"
#include "store/file/engine_errors.h"
#include "store/file/file_check.h"
#include "store/file_steps.h"
#include "store/file/leftovers.h"
#include "store/file/raw_sqlite.h"
#include "store/tables.h"

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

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

// The engine plays a journal it finds beside a file back into that file, whatever file bears the name
// by then. So before db.mdb is replaced, a journal of the old file must be played back into the old file,
// and none may remain. With the store paused and no transaction open there is normally none; one can
// only be left by a crash or by another program writing to the file.
void settleJournal(const QString& db) {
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

// The page check does not compare an index with its table, and the settlement sums through its
// covering indexes: an index that disagrees with its table would show sums no row holds. A file about
// to become db.mdb has every index rebuilt from its tables first.
void rebuildIndexes(const QString& path) {
    RawFile raw(path, SQLITE_OPEN_READWRITE);
    raw.run("PRAGMA synchronous=FULL");
    raw.run("REINDEX");
}

// The checks advise a restore, which is what the user is doing: for a chosen backup, the advice is to
// choose another one. The sentences that say what is wrong, and the engine's detail line, stay.
QString asBackupProblem(const QString& problem) {
    const qsizetype detailAt = problem.indexOf(QLatin1Char('\n'));
    const QString first = detailAt < 0 ? problem : problem.left(detailAt);
    const QString detail = detailAt < 0 ? QString() : problem.mid(detailAt);
    QStringList kept;
    for (const QString& sentence : first.split(QStringLiteral("。"), Qt::SkipEmptyParts))
        if (!sentence.contains(QStringLiteral("恢复"))) kept << sentence + QStringLiteral("。");
    if (!first.contains(QStringLiteral("另选"))) kept << QStringLiteral("请另选一个备份文件。");
    return kept.join(QString()) + detail;
}

// Whether the engine reads the file together with a write-ahead log: its header says so, or a log lies
// beside it. Such a file cannot be read without writing the log's index beside it, and what it shows is
// partly in the log, which a copy of the file alone would drop.
bool readsWithLog(const QString& path) {
    if (nonEmpty(path + QStringLiteral("-wal"))) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(18)) return false;
    const QByteArray versions = file.read(2);
    return versions.size() == 2 && (versions.at(0) == 2 || versions.at(1) == 2);
}

// Copies source with its log into the new file to, and folds the log into it there: to is then a file
// of its own holding everything source shows. Nothing is written beside source.
void copyWithLog(const QString& source, const QString& to) {
    filesteps::copyDurably(source, to);
    filesteps::TempFile log(to + QStringLiteral("-wal"));
    filesteps::TempFile logIndex(to + QStringLiteral("-shm"));
    const QString sourceLog = source + QStringLiteral("-wal");
    if (nonEmpty(sourceLog)) filesteps::copyDurably(sourceLog, log.path());
    raw::Connection copy;
    if (copy.open(to, SQLITE_OPEN_READWRITE) != SQLITE_OK) raw::fail(copy.handle());
    raw::exec(copy.handle(), QStringLiteral("PRAGMA synchronous=FULL"));
    // Leaving the log's mode writes what the log holds into the file and removes the log.
    raw::Statement mode(copy.handle(), QStringLiteral("PRAGMA journal_mode=DELETE"));
    if (!mode.next() || mode.text(0) != QLatin1String("delete"))
        throw DbError(QStringLiteral("无法读取 %1 旁边的日志文件 %2。")
                          .arg(QDir::toNativeSeparators(source), QFileInfo(sourceLog).fileName()));
}

// What changes when anything writes the file: a file that shows the same after the copy as before its
// check is the file that was checked.
QByteArray fileStamp(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return QByteArray::number(qulonglong(st.st_dev)) + ' ' + QByteArray::number(qulonglong(st.st_ino)) + ' ' +
           QByteArray::number(qlonglong(st.st_size)) + ' ' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) +
           '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ' ' +
           QByteArray::number(qlonglong(st.st_ctim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
}

// Adds the restore's entry to the change log of the file about to become db.mdb; a backup of a build
// before the log gets the log's table here, as opening it would give it. The file is a copy no one
// else reads, flushed once by the caller afterwards: a write that fails leaves a copy that is thrown
// away, so the entry is written without a journal and without a flush of its own.
void logRestore(const QString& path, const QString& source, const QString& actor) {
    raw::Connection copy;
    if (copy.open(path, SQLITE_OPEN_READWRITE) != SQLITE_OK) raw::fail(copy.handle());
    raw::exec(copy.handle(), QStringLiteral("PRAGMA journal_mode=OFF"));
    raw::exec(copy.handle(), QStringLiteral("PRAGMA synchronous=OFF"));
    raw::exec(copy.handle(), QStringLiteral("BEGIN IMMEDIATE"));
    try {
        bool hasLog = false;
        {
            raw::Statement q(copy.handle(),
                             QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'change_log'"));
            hasLog = q.next();
        }
        if (!hasLog)
            for (const tables::Table& t : tables::all())
                if (t.name == QLatin1String("change_log")) raw::exec(copy.handle(), tables::fileCreate(t));
        raw::Statement insert(copy.handle(), QStringLiteral("INSERT INTO change_log (at, who, kind, field, old_value,"
                                                            " new_value) VALUES (?, ?, ?, ?, '', ?)"));
        insert.bind(1, AppClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        insert.bind(2, actor);
        insert.bind(3, changelog::kind::restore);
        insert.bind(4, QStringLiteral("恢复备份"));
        insert.bind(5, source);
        insert.next();
        raw::exec(copy.handle(), QStringLiteral("COMMIT"));
    } catch (...) {
        raw::exec(copy.handle(), QStringLiteral("ROLLBACK"));
        throw;
    }
}

// The steps of one restore of source over db.
class FileRestore final : public RestoreSteps {
public:
    FileRestore(QString db, QString source, QString actor)
        : db_(std::move(db)),
          source_(std::move(source)),
          actor_(std::move(actor)),
          incoming_(filesteps::tempNameBeside(db_)),
          // Whatever the engine leaves beside the copy goes with it.
          incomingJournal_(incoming_.path() + QStringLiteral("-journal")) {}

    void check(const StepHooks& hooks) override {
        hooks.say(QStringLiteral("正在检查所选的备份文件……"));
        withLog_ = readsWithLog(source_);
        chosenStamp_ = fileStamp(source_);
        if (withLog_) {
            // Read as the engine would open it, log included, from a copy: the chosen file's folder
            // receives nothing. Its copy is checked as a file is at start-up.
            hooks.aside([&] {
                refuse(filecheck::headerProblem(source_));
                copyWithLog(source_, incoming_.path());
                filesteps::copyPermissions(db_, incoming_.path());
                checkWhole(incoming_.path());
            });
        } else {
            // The chosen file is checked as a file is at start-up, so a file that is refused is never
            // copied.
            hooks.aside([&] { checkWhole(source_); });
        }
    }

    void prepare(const StepHooks& hooks) override {
        if (!withLog_) {
            // Copied only now that the user has agreed, so no copy waits on disk for the answer. It is
            // flushed once, below, with the restore's entry in its log.
            hooks.say(QStringLiteral("正在复制所选的备份文件……"));
            hooks.aside([&] {
                filesteps::copyUnflushed(source_, incoming_.path());
                filesteps::copyPermissions(db_, incoming_.path());
            });
        }
        if (!checked_.indexes.isEmpty()) {
            // Made again in the copy, which is then read whole once more, as it will become db.mdb.
            hooks.say(QStringLiteral("正在重建索引……"));
            hooks.aside([&] {
                rebuildIndexes(incoming_.path());
                filesteps::syncFile(incoming_.path());
                checkWhole(incoming_.path());
                if (!checked_.indexes.isEmpty()) throw DbError(checked_.indexes);
            });
        } else {
            // The copy holds the bytes that were checked when the chosen file did not change meanwhile;
            // a quick look at it confirms that it is a whole file of the engine.
            hooks.aside([&] {
                if (!withLog_ && fileStamp(source_) != chosenStamp_)
                    throw DbError(QStringLiteral("%1 在恢复过程中被改动了，请稍后再试。").arg(shown(source_)));
                refuse(filecheck::problem(incoming_.path(), filecheck::Depth::Layout));
            });
        }
        // The copy says that it was restored before it becomes db.mdb, so no restore is ever in place
        // unlogged. Its log goes on from the backup's; the entries made since are in the file kept aside.
        hooks.aside([&] {
            logRestore(incoming_.path(), shown(QFileInfo(source_).absoluteFilePath()), actor_);
            filesteps::syncFile(incoming_.path());
        });
    }

    void replace(const StepHooks& hooks) override {
        hooks.say(QStringLiteral("正在替换数据文件……"));
        hooks.paused([&] {
            settleJournal(db_);
            // The file being replaced stays on disk under a name of its own; a hard link to it costs no
            // copying, and once the new file has taken the name db.mdb it is the only name of the old one.
            const QString keptName = filesteps::datedNameBeside(db_, QStringLiteral("db-before-restore"),
                                                                QStringLiteral(".gzbk"), false);
            filesteps::TempFile kept(filesteps::tempNameBeside(keptName));
            filesteps::linkOrCopy(db_, kept.path());
            settleJournal(db_);
            filesteps::replace(kept.path(), keptName);
            kept.release();
            kept_ = keptName;
            filesteps::replace(incoming_.path(), db_);
            incoming_.release();
            return true;
        });
    }

    QString keptCopy() const override { return kept_; }

private:
    void refuse(const QString& check) const {
        if (!check.isEmpty())
            throw DbError(QStringLiteral("%1 不是可以使用的工资数据文件：%2").arg(shown(source_), asBackupProblem(check)));
    }

    // Every page, and every index against its table. A file whose pages fail is refused; one whose
    // indexes disagree with its tables has them made again from the tables in its copy.
    void checkWhole(const QString& path) {
        checked_ = filecheck::wholeFile(path);
        refuse(checked_.problem);
    }

    const QString db_, source_, actor_;
    filesteps::TempFile incoming_;
    filesteps::TempFile incomingJournal_;
    bool withLog_ = false;
    QByteArray chosenStamp_;
    filecheck::Whole checked_;
    QString kept_;
};

}  // namespace

FileCopies::FileCopies(const QString& path, Database& db) : db_(leftovers::realPath(path)), store_(db) {}

QString FileCopies::backupProblem(const QString& target) const {
    if (filesteps::sameFile(db_, target))
        return QStringLiteral("备份没有完成：%1 就是正在使用的数据文件，不能备份到它自己上。").arg(shown(target));
    return {};
}

void FileCopies::backup(const QString& target, const StepHooks& hooks) {
    hooks.paused([&] {
        // A window that may not write leaves the journal to the copy that writes, which may be saving
        // right now: the copy is read under the engine's read lock, which holds such a save off until
        // the copy is complete (the lock ends with the copy, when its reading handle closes).
        raw::Connection reader;
        if (store_.isWritable()) {
            settleJournal(db_);
        } else {
            if (reader.open(db_, SQLITE_OPEN_READONLY) != SQLITE_OK) raw::fail(reader.handle());
            sqlite3_busy_timeout(reader.handle(), 5000);
            raw::exec(reader.handle(), QStringLiteral("BEGIN"));
            raw::Statement read(reader.handle(), QStringLiteral("SELECT count(*) FROM sqlite_schema"));
            read.next();
        }
        filesteps::TempFile temp(filesteps::tempNameBeside(target));
        hooks.aside([&] { filesteps::copyDurably(db_, temp.path()); });
        filesteps::replace(temp.path(), target);
        temp.release();
        // A backup leaves db.mdb as it was: the pages keep what they show.
        return false;
    });
}

QString FileCopies::restoreProblem(const QString& source) const {
    if (filesteps::sameFile(source, db_) || QFileInfo(source).canonicalFilePath() == QFileInfo(db_).canonicalFilePath())
        return QStringLiteral("%1 就是正在使用的数据文件，不能用它自己来恢复。").arg(shown(source));
    return {};
}

QString FileCopies::notRestored() const {
    return QStringLiteral("没有恢复，数据文件没有改动。\n%1");
}

std::unique_ptr<RestoreSteps> FileCopies::restore(const QString& source) {
    return std::make_unique<FileRestore>(db_, source, store_.engine().actor());
}

QString FileCopies::compactTempPath() const {
    return QFileInfo(db_).absoluteDir().filePath(QStringLiteral("db_temp.mdb"));
}

void FileCopies::compact(const StepHooks& hooks) {
    const QString out = compactTempPath();
    hooks.paused([&] {
        settleJournal(db_);
        // A db_temp.mdb is only ever ours, left by a compaction that did not finish.
        filesteps::removeIfExists(out + QStringLiteral("-journal"));
        filesteps::removeIfExists(out);
        filesteps::TempFile temp(out);
        hooks.aside([&] {
            // The copy takes the pages' rows and the indexes over entry by entry as they are: while it
            // is written, every page of db.mdb is checked and its indexes compared with its tables on
            // the other processor. A damaged file is not compacted; indexes that disagree are made
            // again from the tables in the copy.
            filecheck::Whole checked;
            std::exception_ptr checkFailed;
            {
                std::jthread check([&] {
                    try {
                        checked = filecheck::wholeFile(db_);
                    } catch (...) {
                        checkFailed = std::current_exception();
                    }
                });
                RawFile source(db_, SQLITE_OPEN_READONLY);
                source.run("VACUUM INTO ?1", out);
            }
            if (!checked.problem.isEmpty())
                throw DbError(QStringLiteral("压缩前的文件检查不合格：%1").arg(checked.problem));
            if (checkFailed) std::rethrow_exception(checkFailed);
            if (!checked.indexes.isEmpty()) rebuildIndexes(out);
            filesteps::copyPermissions(db_, out);
            // The engine does not flush what VACUUM INTO writes; a commit of its own does, as every
            // save reaches the disk. Setting the header's user version to the value it has is the
            // smallest commit there is.
            RawFile written(out, SQLITE_OPEN_READWRITE);
            written.run("PRAGMA synchronous=FULL");
            written.run(QStringLiteral("PRAGMA user_version=%1").arg(written.run("PRAGMA user_version").toInt())
                            .toLatin1()
                            .constData());
        });
        filesteps::replace(out, db_);
        temp.release();
        return true;
    });
}

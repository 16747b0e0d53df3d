// Restore: the half of Maintenance that replaces db.mdb with another file.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "maint/maintenance.h"
#include "maint/maintenance_internal.h"
#include "core/clock.h"
#include "store/change_log.h"
#include "store/engine.h"
#include "store/tables.h"
#include "store/data_location.h"
#include "store/database.h"
#include "store/file/file_check.h"
#include "store/file/file_steps.h"
#include "store/payroll_file.h"
#include "store/file/raw_sqlite.h"
#include "store/server/server_transfer.h"

#include <sys/stat.h>

namespace {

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

bool nonEmpty(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.size() > 0;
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
// before the log gets the log's table here, as opening it would give it.
void logRestore(const QString& path, const QString& source, const QString& actor) {
    raw::Connection copy;
    if (copy.open(path, SQLITE_OPEN_READWRITE) != SQLITE_OK) raw::fail(copy.handle());
    raw::exec(copy.handle(), QStringLiteral("PRAGMA synchronous=FULL"));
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

}  // namespace

QString Maintenance::restoreProblem(const QString& source) const {
    const QFileInfo info(source);
    if (!info.exists()) return QStringLiteral("文件 %1 不存在。").arg(QDir::toNativeSeparators(source));
    if (dbPath().isEmpty()) return {};
    if (filesteps::sameFile(source, dbPath()) ||
        info.canonicalFilePath() == QFileInfo(dbPath()).canonicalFilePath())
        return QStringLiteral("%1 就是正在使用的数据文件，不能用它自己来恢复。")
            .arg(QDir::toNativeSeparators(source));
    return {};
}

bool Maintenance::restoreServer(const QString& source, const std::function<bool()>& mayReplace) {
    try {
        const QString problem = restoreProblem(source);
        if (!problem.isEmpty()) throw DbError(problem);
        if (mayReplace && !mayReplace()) return false;
        // What the server holds now is kept as a backup file first, as a file restore keeps the file it
        // replaces. A server has no folder of its own on this computer: the copy goes where the program
        // keeps its file, under a new name for each restore.
        const QString kept =
            filesteps::datedNameBeside(data_location::databasePath(), QStringLiteral("server-before-restore"),
                                       QStringLiteral(".gzbk"), false);
        filesteps::TempFile copy(filesteps::tempNameBeside(kept));
        servertransfer::exportTo(file_.db(), copy.path());
        filesteps::syncFile(copy.path());
        filesteps::replace(copy.path(), kept);
        copy.release();
        keptCopy_ = kept;
        servertransfer::importFrom(file_.db(), source);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("没有恢复，服务器上的数据没有改动。\n%1").arg(e.message()));
    }
    // The pages show what the server now holds: a fresh connection, and everything reloads.
    file_.withFileClosed([] { return true; });
    return true;
}

bool Maintenance::restore(const QString& source, const std::function<bool()>& mayReplace) {
    const QString refused = QStringLiteral("没有恢复，数据文件没有改动。\n%1");
    refuseUnlessWritable(refused);
    if (dbPath().isEmpty()) return restoreServer(source, mayReplace);
    const QString db = dbPath();
    bool replaced = false;
    try {
        const QString problem = restoreProblem(source);
        if (!problem.isEmpty()) throw DbError(problem);
        auto refuse = [&](const QString& check) {
            if (!check.isEmpty())
                throw DbError(QStringLiteral("%1 不是可以使用的工资数据文件：%2")
                                  .arg(QDir::toNativeSeparators(source), asBackupProblem(check)));
        };
        // Every page, and every index against its table. A file whose pages fail is refused; one whose
        // indexes disagree with its tables has them made again from the tables in its copy.
        filecheck::Whole checked;
        auto checkWhole = [&](const QString& path) {
            checked = filecheck::wholeFile(path);
            refuse(checked.problem);
        };
        filesteps::TempFile incoming(filesteps::tempNameBeside(db));
        // Whatever the engine leaves beside the copy goes with it.
        filesteps::TempFile incomingJournal(incoming.path() + QStringLiteral("-journal"));
        say(QStringLiteral("正在检查所选的备份文件……"));
        const bool withLog = readsWithLog(source);
        const QByteArray chosenStamp = fileStamp(source);
        if (withLog) {
            // Read as the engine would open it, log included, from a copy: the chosen file's folder
            // receives nothing. Its copy is checked as a file is at start-up.
            maintenance_internal::runAside([&] {
                refuse(filecheck::headerProblem(source));
                copyWithLog(source, incoming.path());
                filesteps::copyPermissions(db, incoming.path());
                checkWhole(incoming.path());
            });
            if (mayReplace && !mayReplace()) return false;
        } else {
            // The chosen file is checked as a file is at start-up, so a file that is refused is never
            // copied.
            maintenance_internal::runAside([&] { checkWhole(source); });
            // The store is still open on the current file: an unsaved day is saved into it here, or the
            // restore is called off. Asked before the copy, so no copy waits on disk for the answer.
            if (mayReplace && !mayReplace()) return false;
            say(QStringLiteral("正在复制所选的备份文件……"));
            maintenance_internal::runAside([&] {
                filesteps::copyDurably(source, incoming.path());
                filesteps::copyPermissions(db, incoming.path());
            });
        }
        if (!checked.indexes.isEmpty()) {
            // Made again in the copy, which is then read whole once more, as it will become db.mdb.
            say(QStringLiteral("正在重建索引……"));
            maintenance_internal::runAside([&] {
                maintenance_internal::rebuildIndexes(incoming.path());
                filesteps::syncFile(incoming.path());
                checkWhole(incoming.path());
                if (!checked.indexes.isEmpty()) throw DbError(checked.indexes);
            });
        } else {
            // The copy holds the bytes that were checked when the chosen file did not change meanwhile;
            // a quick look at it confirms that it is a whole file of the engine.
            maintenance_internal::runAside([&] {
                if (!withLog && fileStamp(source) != chosenStamp)
                    throw DbError(QStringLiteral("%1 在恢复过程中被改动了，请稍后再试。")
                                      .arg(QDir::toNativeSeparators(source)));
                refuse(filecheck::problem(incoming.path(), filecheck::Depth::Layout));
            });
        }

        // The copy says that it was restored before it becomes db.mdb, so no restore is ever in place
        // unlogged. Its log goes on from the backup's; the entries made since are in the file kept aside.
        const QString actor = file_.db().engine().actor();
        maintenance_internal::runAside([&] {
            logRestore(incoming.path(), QDir::toNativeSeparators(QFileInfo(source).absoluteFilePath()), actor);
            filesteps::syncFile(incoming.path());
        });

        say(QStringLiteral("正在替换数据文件……"));
        file_.withFileClosed([&] {
            maintenance_internal::settleJournal(db);
            // The file being replaced stays on disk under a name of its own; a hard link to it costs no
            // copying, and once the new file has taken the name db.mdb it is the only name of the old one.
            const QString keptName = filesteps::datedNameBeside(db, QStringLiteral("db-before-restore"),
                                                                QStringLiteral(".gzbk"), false);
            filesteps::TempFile kept(filesteps::tempNameBeside(keptName));
            filesteps::linkOrCopy(db, kept.path());
            maintenance_internal::settleJournal(db);
            filesteps::replace(kept.path(), keptName);
            kept.release();
            keptCopy_ = keptName;
            filesteps::replace(incoming.path(), db);
            incoming.release();
            replaced = true;
            return true;
        });
    } catch (const DbError& e) {
        // Once the file is in place, only opening it again can have failed: that message stands alone.
        if (replaced) throw;
        throw DbError(refused.arg(e.message()));
    }
    return true;
}

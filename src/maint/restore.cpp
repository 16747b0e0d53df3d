// Restore: the half of Maintenance that replaces db.mdb with another file.
#include <QDir>
#include <QFileInfo>

#include "maint/maintenance.h"
#include "maint/maintenance_internal.h"
#include "store/data_location.h"
#include "store/database.h"
#include "store/file/file_check.h"
#include "store/file/file_steps.h"
#include "store/payroll_file.h"
#include "store/server/server_transfer.h"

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
    if (dbPath().isEmpty()) return restoreServer(source, mayReplace);
    const QString refused = QStringLiteral("没有恢复，数据文件没有改动。\n%1");
    const QString db = dbPath();
    bool replaced = false;
    try {
        const QString problem = restoreProblem(source);
        if (!problem.isEmpty()) throw DbError(problem);
        auto refuseIfBad = [&](const QString& path) {
            const QString check = filecheck::problem(path);
            if (!check.isEmpty())
                throw DbError(QStringLiteral("%1 不是可以使用的工资数据文件：%2")
                                  .arg(QDir::toNativeSeparators(source), asBackupProblem(check)));
        };
        // The chosen file is checked as a file is at start-up, so a file that is refused is never copied.
        say(QStringLiteral("正在检查所选的备份文件……"));
        maintenance_internal::runAside([&] { refuseIfBad(source); });
        // The store is still open on the current file: an unsaved day is saved into it here, or the
        // restore is called off. Asked before the copy, so no copy waits on disk for the answer.
        if (mayReplace && !mayReplace()) return false;
        // The copy beside db.mdb is checked once more: that check sees exactly the bytes that will become
        // db.mdb. A refused copy goes again.
        filesteps::TempFile incoming(filesteps::tempNameBeside(db));
        say(QStringLiteral("正在复制所选的备份文件……"));
        maintenance_internal::runAside([&] {
            filesteps::copyDurably(source, incoming.path());
            filesteps::copyPermissions(db, incoming.path());
        });
        say(QStringLiteral("正在重建索引……"));
        maintenance_internal::runAside([&] {
            maintenance_internal::rebuildIndexes(incoming.path());
            filesteps::syncFile(incoming.path());
        });
        say(QStringLiteral("正在检查复制好的文件……"));
        maintenance_internal::runAside([&] { refuseIfBad(incoming.path()); });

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

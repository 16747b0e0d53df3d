// Restore: the half of Maintenance that replaces db.mdb with another file.
#include <QDir>
#include <QFileInfo>

#include "maint/file_steps.h"
#include "maint/maintenance.h"
#include "maint/maintenance_internal.h"
#include "store/database.h"
#include "store/file_check.h"
#include "store/payroll_file.h"
#include "store/server_transfer.h"

QString Maintenance::restoreProblem(const QString& source) const {
    const QFileInfo info(source);
    if (!info.exists()) return QStringLiteral("文件 %1 不存在。").arg(QDir::toNativeSeparators(source));
    if (file_.db().isServer()) return {};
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
        // replaces.
        const QString kept = keptCopyPath();
        filesteps::TempFile copy(filesteps::tempNameBeside(kept));
        servertransfer::exportTo(file_.db(), copy.path());
        filesteps::syncFile(copy.path());
        filesteps::replace(copy.path(), kept);
        copy.release();
        servertransfer::importFrom(file_.db(), source);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("没有恢复，服务器上的数据没有改动。\n%1").arg(e.message()));
    }
    // The pages show what the server now holds.
    file_.announceRosterChanged();
    file_.announceRecordsChanged();
    return true;
}

bool Maintenance::restore(const QString& source, const std::function<bool()>& mayReplace) {
    if (file_.db().isServer()) return restoreServer(source, mayReplace);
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
                                  .arg(QDir::toNativeSeparators(source), check));
        };
        // The chosen file is checked as a file is at start-up, so a file that is refused is never copied.
        maintenance_internal::runAside([&] { refuseIfBad(source); });
        // The store is still open on the current file: an unsaved day is saved into it here, or the
        // restore is called off. Asked before the copy, so no copy waits on disk for the answer.
        if (mayReplace && !mayReplace()) return false;
        // The copy beside db.mdb is checked once more: that check sees exactly the bytes that will become
        // db.mdb. A refused copy goes again.
        filesteps::TempFile incoming(filesteps::tempNameBeside(db));
        maintenance_internal::runAside([&] {
            filesteps::copyDurably(source, incoming.path());
            filesteps::copyPermissions(db, incoming.path());
            step(MaintenanceStep::Written);
            refuseIfBad(incoming.path());
        });

        file_.withFileClosed([&] {
            maintenance_internal::settleJournal(db);
            // The file being replaced stays on disk under a second name; a link costs no copying.
            filesteps::TempFile kept(filesteps::tempNameBeside(keptCopyPath()));
            filesteps::linkOrCopy(db, kept.path());
            step(MaintenanceStep::BeforeReplace);
            maintenance_internal::settleJournal(db);
            filesteps::replace(kept.path(), keptCopyPath());
            kept.release();
            filesteps::replace(incoming.path(), db);
            incoming.release();
            replaced = true;
        });
    } catch (const DbError& e) {
        // Once the file is in place, only opening it again can have failed: that message stands alone.
        if (replaced) throw;
        throw DbError(refused.arg(e.message()));
    }
    return true;
}

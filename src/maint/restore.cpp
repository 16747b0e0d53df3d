// Restore: the half of Maintenance that replaces db.mdb with another file.
#include <QDir>
#include <QFileInfo>

#include "maint/file_steps.h"
#include "maint/maintenance.h"
#include "maint/maintenance_internal.h"
#include "store/database.h"
#include "store/file_check.h"
#include "store/payroll_file.h"

QString Maintenance::restoreProblem(const QString& source) const {
    const QFileInfo info(source);
    if (!info.exists()) return QStringLiteral("文件 %1 不存在。").arg(QDir::toNativeSeparators(source));
    if (filesteps::sameFile(source, dbPath()) ||
        info.canonicalFilePath() == QFileInfo(dbPath()).canonicalFilePath())
        return QStringLiteral("%1 就是正在使用的数据文件，不能用它自己来恢复。").arg(QDir::toNativeSeparators(source));
    const QString problem = filecheck::problem(source);
    if (!problem.isEmpty())
        return QStringLiteral("%1 不是可以使用的工资数据文件：%2").arg(QDir::toNativeSeparators(source), problem);
    return {};
}

bool Maintenance::restore(const QString& source, const std::function<bool()>& mayReplace) {
    const QString refused = QStringLiteral("没有恢复，数据文件没有改动。\n%1");
    QString problem;
    maintenance_internal::runAside([&] { problem = restoreProblem(source); });
    if (!problem.isEmpty()) throw DbError(refused.arg(problem));
    if (mayReplace && !mayReplace()) return false;

    const QString db = dbPath();
    bool replaced = false;
    try {
        file_.withFileClosed([&] {
            maintenance_internal::settleJournal(db);
            filesteps::TempFile incoming(filesteps::tempNameBeside(db));
            runAsideChecked(source, incoming.path());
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
        if (replaced) throw;
        throw DbError(refused.arg(e.message()));
    }
    return true;
}

void Maintenance::runAsideChecked(const QString& source, const QString& copy) const {
    maintenance_internal::runAside([&] {
        filesteps::copyDurably(source, copy);
        filesteps::copyPermissions(dbPath(), copy);
        step(MaintenanceStep::Written);
        // The copy is what takes db.mdb's place, so it is the copy that must pass.
        const QString problem = filecheck::problem(copy);
        if (!problem.isEmpty()) throw DbError(QStringLiteral("复制后的文件检查不合格：%1").arg(problem));
    });
}

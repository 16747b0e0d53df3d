// Restore: the half of Maintenance that replaces the data in use with a backup.
#include <QDir>
#include <QFileInfo>

#include "maint/maintenance.h"
#include "store/database.h"
#include "store/engine.h"
#include "store/payroll_file.h"

QString Maintenance::restoreProblem(const QString& source) const {
    if (!QFileInfo::exists(source))
        return QStringLiteral("文件 %1 不存在。").arg(QDir::toNativeSeparators(source));
    return steps()->restoreProblem(source);
}

bool Maintenance::restore(const QString& source, const std::function<bool()>& mayReplace) {
    const std::unique_ptr<CopySteps> engine = steps();
    const QString refused = QStringLiteral("没有恢复，数据文件没有改动。\n%1");
    refuseUnlessWritable(refused);
    bool inPlace = false;
    std::unique_ptr<RestoreSteps> restore;
    try {
        const QString problem = restoreProblem(source);
        if (!problem.isEmpty()) throw DbError(problem);
        const StepHooks h = hooks(inPlace);
        restore = engine->restore(source);
        restore->check(h);
        // The store is still open on the data in use: an unsaved day is saved into it here, or the
        // restore is called off.
        if (mayReplace && !mayReplace()) return false;
        restore->prepare(h);
        restore->replace(h);
        keptCopy_ = restore->keptCopy();
    } catch (const DbError& e) {
        if (restore && !restore->keptCopy().isEmpty()) keptCopy_ = restore->keptCopy();
        // Once the data is in place, only opening it again can have failed: that message stands alone.
        if (inPlace) throw;
        throw DbError(engine->notRestored().arg(e.message()));
    }
    return true;
}

#include "maint/maintenance.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

#include "maint/maintenance_internal.h"
#include "store/database.h"
#include "store/engine.h"
#include "store/payroll_file.h"

namespace {

const QString kBackupSuffix = QStringLiteral(".gzbk");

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

Maintenance::Maintenance(PayrollFile& file) : file_(file) {}

std::unique_ptr<CopySteps> Maintenance::steps() const {
    return file_.db().engine().copySteps(file_.db());
}

StepHooks Maintenance::hooks(bool& inPlace) const {
    StepHooks h;
    h.say = [this](const QString& what) { say(what); };
    h.aside = maintenance_internal::runAside;
    h.paused = [this, &inPlace](const std::function<bool()>& work) {
        file_.withFileClosed([&] {
            const bool replaced = work();
            inPlace = true;
            return replaced;
        });
    };
    return h;
}

QString Maintenance::compactTempPath() const {
    return steps()->compactTempPath();
}

QString Maintenance::backupFileName(const QString& chosen) {
    if (chosen.isEmpty() || chosen.endsWith(kBackupSuffix, Qt::CaseSensitive)) return chosen;
    return chosen + kBackupSuffix;
}

void Maintenance::backup(const QString& target) {
    const std::unique_ptr<CopySteps> engine = steps();
    if (const QString problem = engine->backupProblem(target); !problem.isEmpty()) throw DbError(problem);
    bool inPlace = false;
    try {
        engine->backup(target, hooks(inPlace));
    } catch (const DbError& e) {
        // Once the copy is in place, only opening the store again can have failed: that message stands alone.
        if (inPlace) throw;
        throw DbError(QStringLiteral("备份没有完成，原有的文件没有改动。\n%1").arg(e.message()));
    }
}

void Maintenance::refuseUnlessWritable(const QString& refused) const {
    // Only the window that may write replaces the file: another one would pull it from under that window.
    if (!file_.db().isWritable()) throw DbError(refused.arg(file_.db().writeWarning()));
}

void Maintenance::compact() {
    refuseUnlessWritable(QStringLiteral("压缩没有完成，数据文件没有改动。\n%1"));
    bool inPlace = false;
    try {
        steps()->compact(hooks(inPlace));
    } catch (const DbError& e) {
        // Once the file is in place, only opening it again can have failed: that message stands alone.
        if (inPlace) throw;
        throw DbError(QStringLiteral("压缩没有完成，数据文件没有改动。\n%1").arg(e.message()));
    }
}

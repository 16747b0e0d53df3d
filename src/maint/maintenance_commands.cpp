#include "maint/maintenance_commands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

#include <optional>

#include "ui/busy.h"
#include "ui/command.h"
#include "ui/prompts.h"

namespace {
const QString kFilter = QStringLiteral("*.gzbk");
}

MaintenanceCommands::MaintenanceCommands(PayrollFile& file, QWidget* parent,
                                         std::function<bool()> mayLeaveUnsavedDay)
    : QObject(parent), model_(file), parent_(parent), mayLeaveUnsavedDay_(std::move(mayLeaveUnsavedDay)) {}

bool MaintenanceCommands::backup() {
    const QString chosen = Prompts::saveFileName(parent_, kFilter);
    if (chosen.isEmpty()) return false;
    const QString target = Maintenance::backupFileName(chosen);
    if (QFileInfo::exists(target) &&
        Prompts::question(parent_, QStringLiteral("是否覆盖原有文件"), QMessageBox::Yes | QMessageBox::No) !=
            QMessageBox::Yes)
        return false;
    const bool done = runCommand(parent_, [&] {
        BusyCursor busy;
        model_.backup(target);
    });
    if (done) Prompts::notice(parent_, QStringLiteral("备份完成"));
    return done;
}

bool MaintenanceCommands::restore() {
    const QString source = Prompts::openFileName(parent_, kFilter);
    if (source.isEmpty()) return false;
    if (Prompts::question(parent_, QStringLiteral("确实要恢复回以往数据吗"),
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    bool replaced = false;
    const bool done = runCommand(parent_, [&] {
        std::optional<BusyCursor> busy(std::in_place);
        // The unsaved day belongs to the file now open: it is saved or dropped before that file goes,
        // and only once the chosen file has passed its checks.
        replaced = model_.restore(source, [&] {
            busy.reset();
            const bool mayGo = !mayLeaveUnsavedDay_ || mayLeaveUnsavedDay_();
            busy.emplace();
            return mayGo;
        });
    });
    if (!done || !replaced) return false;
    emit restored();
    Prompts::notice(parent_,
                    QStringLiteral("恢复完成\n恢复前的数据已保存为 %1，如需找回，可再用“恢复”选择这个文件。")
                        .arg(QDir::toNativeSeparators(model_.keptCopyPath())));
    return true;
}

bool MaintenanceCommands::compact() {
    const bool done = runCommand(parent_, [&] {
        BusyCursor busy;
        // The engine rewrites the file on a worker thread; meanwhile the window keeps painting and this
        // box says why nothing else can be done.
        QProgressDialog progress(QStringLiteral("正在压缩优化数据库，请稍候……"), QString(), 0, 0, parent_);
        progress.setObjectName(QStringLiteral("compactProgress"));
        progress.setWindowTitle(QApplication::applicationName());
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setCancelButton(nullptr);
        progress.setMinimumDuration(0);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.show();
        model_.compact();
    });
    if (done) Prompts::notice(parent_, QStringLiteral("数据压缩优化完成"));
    return done;
}

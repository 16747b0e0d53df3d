#include "maint/maintenance_commands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

#include <optional>

#include "maint/auto_backup.h"
#include "core/clock.h"
#include "store/database.h"
#include "store/payroll_file.h"
#include "ui/busy.h"
#include "ui/command.h"
#include "ui/prompts.h"

namespace {
const QString kFilter = QStringLiteral("*.gzbk");

// The box that says what a long file operation is doing while input waits: the engine works on a
// worker thread and the window keeps painting.
std::unique_ptr<QProgressDialog> progressBox(QWidget* parent, const QString& objectName,
                                             const QString& text) {
    auto progress = std::make_unique<QProgressDialog>(text, QString(), 0, 0, parent);
    progress->setObjectName(objectName);
    progress->setWindowTitle(QApplication::applicationName());
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setCancelButton(nullptr);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    return progress;
}
}  // namespace

MaintenanceCommands::MaintenanceCommands(PayrollFile& file, QWidget* parent,
                                         std::function<bool()> mayLeaveUnsavedDay)
    : QObject(parent),
      file_(file),
      model_(file),
      parent_(parent),
      mayLeaveUnsavedDay_(std::move(mayLeaveUnsavedDay)) {}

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

QString MaintenanceCommands::chooseRestoreSource() {
    // A server is copied by its administrator every night, not by each clerk's program.
    if (!file_.db().engine().keepsAutomaticBackups())
        return Prompts::chooseFile(
            parent_,
            QStringLiteral("服务器上的数据不做自动备份：请用服务器每晚的备份（见帮助“在服务器上使用”中的“每晚备份”），"
                           "或本程序“备份”保存的文件来恢复。"),
            {}, {}, kFilter);
    const QVector<autobackup::Copy> copies = autobackup::list(file_.path());
    if (copies.isEmpty()) return Prompts::openFileName(parent_, kFilter);
    QStringList captions, paths;
    for (const autobackup::Copy& copy : copies) {
        captions << autobackup::describe(copy, AppClock::today());
        paths << copy.path;
    }
    return Prompts::chooseFile(parent_,
                               QStringLiteral("程序自动保存的备份在数据文件旁的“%1”文件夹中，最新的在最上面。"
                                              "请选择要恢复的备份，或选择其他文件：")
                                   .arg(autobackup::folderName()),
                               captions, paths, kFilter);
}

bool MaintenanceCommands::restore() {
    const QString source = chooseRestoreSource();
    if (source.isEmpty()) return false;
    if (Prompts::question(parent_, QStringLiteral("确实要恢复回以往数据吗"),
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    bool replaced = false;
    const bool done = runCommand(parent_, [&] {
        std::optional<BusyCursor> busy(std::in_place);
        const std::unique_ptr<QProgressDialog> progress =
            progressBox(parent_, QStringLiteral("restoreProgress"), QStringLiteral("正在恢复数据，请稍候……"));
        model_.setProgressHook([&](const QString& what) {
            progress->setLabelText(what);
            progress->show();
        });
        // The unsaved day belongs to the file now open: it is saved or dropped before that file goes,
        // and only once the chosen file has passed its checks.
        replaced = model_.restore(source, [&] {
            busy.reset();
            progress->hide();
            const bool mayGo = !mayLeaveUnsavedDay_ || mayLeaveUnsavedDay_();
            busy.emplace();
            return mayGo;
        });
        model_.setProgressHook({});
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
        const std::unique_ptr<QProgressDialog> progress = progressBox(
            parent_, QStringLiteral("compactProgress"), QStringLiteral("正在压缩优化数据库，请稍候……"));
        progress->show();
        model_.compact();
    });
    if (done) Prompts::notice(parent_, QStringLiteral("数据压缩优化完成"));
    return done;
}

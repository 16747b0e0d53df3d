/*
 * Loads the pay slip data of the requested workers and either opens it in the preview or writes it
 * to files in a chosen folder. Both ways start at loadPaySlipData(), though the preview asks for
 * WorkLines::Left and the file command takes the default. For files, the names are settled before
 * anything is written: existing ones are looked up, the user decides about them, and the answer
 * travels as the skip list beside the names.
 */
#include "reports/slip_commands.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "reports/preview.h"
#include "ui/busy.h"
#include "ui/prompts.h"

namespace report {

PaySlipData loadPaySlipData(Database& db, const settle::PaySlipRequest& request, const QDate& built,
                            settle::WorkLines workLines) {
    PaySlipData data{request.first, request.last, built, request.columns, {}};
    const QHash<int, QString> jobTypes = settle::loadJobTypeNames(db);
    QHash<int, QVector<settle::DetailRow>> lines =
        settle::loadPersonalDetails(db, request.workerIds, request.first, request.last, workLines);
    data.workers.reserve(request.workerIds.size());
    for (int i = 0; i < request.workerIds.size(); ++i) {
        const int id = request.workerIds[i];
        // The request's cells run parallel to workerIds. value() gives an empty list or text for a
        // missing entry, so a short request yields blanks instead of an out-of-range access.
        const QStringList cells = request.cells.value(i);
        data.workers.push_back({id, cells.value(0), jobTypes.value(id), cells, lines.take(id)});
    }
    return data;
}

void showPaySlips(QWidget* parent, Database& db, const settle::PaySlipRequest& request, const QDate& built) {
    Document doc;
    {
        // This lives only for the loading; the block ends it before the preview opens.
        BusyCursor busy;
        doc = buildPaySlips(loadPaySlipData(db, request, built, settle::WorkLines::Left));
    }
    PreviewDialog::run(parent, std::move(doc), sheetExports());
}

void writeSlipFilesCommand(QWidget* parent, Database& db, const settle::PaySlipRequest& request,
                           SlipFormat format, const QDate& built, QProgressBar* progressBar) {
    if (request.workerIds.isEmpty()) {
        Prompts::notice(parent, QStringLiteral("列表中没有工人。"));
        return;
    }
    const QString folder = Prompts::folderName(parent, QStringLiteral("选择保存工资条的文件夹"));
    if (folder.isEmpty()) return;
    PaySlipData data;
    {
        BusyCursor busy;
        data = loadPaySlipData(db, request, built);
    }
    const QStringList names = slipFileNames(data, slipSuffix(format));
    const QDir dir(folder);
    // skip[i] belongs to names[i], and false means write. Answering Yes leaves them all false, so
    // no file is held back.
    std::vector<bool> skip(size_t(names.size()), false);
    QStringList existing;
    for (const QString& n : names)
        if (QFileInfo::exists(dir.filePath(n))) existing << n;
    if (!existing.isEmpty()) {
        const int shown = 5;
        QString list = existing.mid(0, shown).join(QLatin1Char('\n'));
        // With 8 existing files the first 5 are listed and the total of 8 follows.
        if (existing.size() > shown) list += QStringLiteral("\n……（共 %1 个）").arg(existing.size());
        const auto answer = Prompts::question(
            parent,
            QStringLiteral("以下文件已经存在：\n%1\n要替换它们吗？（选“否”保留它们，只写其余的）").arg(list),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        if (answer == QMessageBox::Cancel) return;
        // The disk is asked again, so a file that appeared while the question was open is kept
        // too.
        if (answer == QMessageBox::No)
            for (int i = 0; i < names.size(); ++i)
                skip[size_t(i)] = QFileInfo::exists(dir.filePath(names[i]));
    }
    QString reason;
    {
        BusyCursor busy;
        ProgressRun progress(progressBar);
        reason = writeSlipFiles(data, format, folder, names, skip, [&](int, int) { progress.step(); });
    }
    if (!reason.isEmpty()) {
        Prompts::error(parent, reason);
        return;
    }
    // The counts come from the skip list and not from the writing, so they hold only after
    // success: 10 names with 3 skipped report 7 written and 3 kept.
    const int kept = int(std::count(skip.begin(), skip.end(), true));
    const int written = int(names.size()) - kept;
    QString text =
        QStringLiteral("已写入 %1 个文件到“%2”。").arg(written).arg(QDir::toNativeSeparators(folder));
    if (kept > 0) text += QStringLiteral("\n%1 个已有的文件未替换。").arg(kept);
    Prompts::notice(parent, text);
}

}  // namespace report

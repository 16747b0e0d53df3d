#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "store/copy_steps.h"

class PayrollFile;

// Backup, restore and compaction of the payroll, as its engine does them (the file's in store/file, the
// server's in store/server). Each throws a DbError with a Chinese reason when it fails, saying what was
// left unchanged; a failure never changes the data in use. Where a step works on the closed file, the
// store is paused and opened again afterwards, whatever happens.
class Maintenance {
public:
    explicit Maintenance(PayrollFile& file);

    // The name a backup chosen as `chosen` is written to: ".gzbk" is appended unless the name already
    // ends in exactly ".gzbk" (letter case counts, so x.GZBK becomes x.GZBK.gzbk).
    static QString backupFileName(const QString& chosen);

    // Copies db.mdb byte for byte onto target. An existing file of that name stays as it was until the
    // complete copy takes its place.
    void backup(const QString& target);

    // Why source cannot be restored before it is even read (it is missing, or it is db.mdb itself);
    // empty otherwise.
    QString restoreProblem(const QString& source) const;

    // Replaces db.mdb with a copy of source that has passed the checks a file must pass at start-up and
    // whose indexes agree with its tables (those that do not are rebuilt from the tables in the copy);
    // the file it replaces is kept under a dated name
    // (keptCopyPath()). mayReplace runs once the copy has passed and before
    // anything is touched, while the store is still open on the current file (the unsaved day is saved
    // into it there); when it returns false nothing changes and restore returns false.
    bool restore(const QString& source, const std::function<bool()>& mayReplace = {});

    // Where the last restore kept the file it replaced: db-before-restore-yyyyMMdd-HHmmss.gzbk beside
    // db.mdb, a new name for each restore so none overwrites an earlier one. Empty before any restore.
    QString keptCopyPath() const { return keptCopy_; }

    // When db.mdb is a link, backup, restore and compaction work on the file it leads to: the new file
    // takes that file's place in its own folder, and the link stays.
    //
    // Rewrites db.mdb compactly (VACUUM INTO db_temp.mdb while db.mdb is checked, indexes that disagree
    // with their tables rebuilt, then renamed onto db.mdb). The engine works in a worker thread while
    // this thread keeps handling paint and timer events.
    void compact();

    // The new file a compaction writes before it takes db.mdb's place; empty on a server.
    QString compactTempPath() const;

    // Told, on the calling thread, what a restore or compaction is doing now, for its progress box.
    void setProgressHook(std::function<void(const QString&)> hook) { progress_ = std::move(hook); }

private:
    std::unique_ptr<CopySteps> steps() const;
    // The engine's steps, lent the progress hook, a worker thread and the pause of the store. inPlace
    // turns true once a paused step has put its work in place: only reopening the store can fail after.
    StepHooks hooks(bool& inPlace) const;
    // Throws refused (with the reason in place of %1) when this window may not write the file.
    void refuseUnlessWritable(const QString& refused) const;

    void say(const QString& what) const {
        if (progress_) progress_(what);
    }

    PayrollFile& file_;
    std::function<void(const QString&)> progress_;
    QString keptCopy_;
};

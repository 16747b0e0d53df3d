#pragma once

#include "store/copy_steps.h"

class Database;

// Backup, restore and compaction of db.mdb. Each works on the closed file and never changes db.mdb when
// it fails: every new file is written under a temporary name in the folder it belongs to, flushed to
// disk, and only then renamed onto its final name in one step. When db.mdb is a link, they work on the
// file it leads to: the new file takes that file's place in its own folder, and the link stays.
class FileCopies final : public CopySteps {
public:
    // path: db.mdb as the store opened it; db: the store's connection to it.
    FileCopies(const QString& path, Database& db);

    QString backupProblem(const QString& target) const override;
    // Copies db.mdb byte for byte onto target.
    void backup(const QString& target, const StepHooks& hooks) override;

    QString restoreProblem(const QString& source) const override;
    QString notRestored() const override;
    // Replaces db.mdb with a copy of source that has passed the checks a file must pass at start-up and
    // whose indexes agree with its tables; db.mdb is kept as db-before-restore-yyyyMMdd-HHmmss.gzbk.
    std::unique_ptr<RestoreSteps> restore(const QString& source) override;

    // Rewrites db.mdb compactly (VACUUM INTO db_temp.mdb, checked, then renamed onto db.mdb).
    void compact(const StepHooks& hooks) override;
    QString compactTempPath() const override;

private:
    QString db_;  // the file itself, links followed
    Database& store_;
};

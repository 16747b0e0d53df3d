#pragma once

#include <QString>

#include <functional>
#include <memory>

// Backup, restore and compaction as an engine does them. The one who runs them (Maintenance) lends each
// step what is the same on every engine: the progress box, a worker thread that keeps the window
// drawing, and the store closed and opened again. The step decides which of its work needs which.
// Every step throws a DbError with the reason in Chinese; the caller says what was left unchanged.
struct StepHooks {
    // Tells the progress box what is being done now; called on the calling thread only.
    std::function<void(const QString&)> say;
    // Runs work on a worker thread and returns when it is done; an exception of work travels on.
    std::function<void(const std::function<void()>&)> aside;
    // Runs work with the store closed and opens it again, whatever happens; work returns whether it put
    // other data in place of the store's, so that every page reloads.
    std::function<void(const std::function<bool()>&)> paused;
};

// One restore of a chosen backup file, in the order the caller runs it: check, then (once the user has
// agreed) prepare, then replace. Until replace, the data in use is as it was.
class RestoreSteps {
public:
    virtual ~RestoreSteps() = default;
    // Reads the chosen file; throws why it cannot be restored. The store stays open and unchanged.
    virtual void check(const StepHooks& hooks) = 0;
    // Makes ready what takes the data's place, with the restore already entered in its change log.
    virtual void prepare(const StepHooks& hooks) = 0;
    // Puts it in place of the data in use.
    virtual void replace(const StepHooks& hooks) = 0;
    // Where the data it replaces is kept, once it is; empty before.
    virtual QString keptCopy() const = 0;
};

class CopySteps {
public:
    virtual ~CopySteps() = default;

    // Why a backup cannot be written to target at all (it is the data in use); empty otherwise.
    virtual QString backupProblem(const QString& /*target*/) const { return {}; }
    // Writes a complete copy of the data onto target, replacing a file there only once it is complete.
    virtual void backup(const QString& target, const StepHooks& hooks) = 0;

    // Why source cannot be restored here besides being missing (it is the data in use); empty otherwise.
    virtual QString restoreProblem(const QString& /*source*/) const { return {}; }
    // What a restore that failed before anything changed says, the reason in place of %1.
    virtual QString notRestored() const = 0;
    virtual std::unique_ptr<RestoreSteps> restore(const QString& source) = 0;

    // Rewrites the data compactly; where the engine's storage is no file of the program's, it refuses.
    virtual void compact(const StepHooks& hooks) = 0;
    // The new file a compaction writes before it takes the data's place; empty where there is none.
    virtual QString compactTempPath() const { return {}; }
};

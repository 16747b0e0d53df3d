#pragma once

#include <QString>

// The file operations behind backup, restore and compaction. Each one either does all of its work or
// throws a DbError whose text says in Chinese what went wrong and with which file; a name is only ever
// given to a file that is complete and on disk.
namespace filesteps {

// A new, unused name in the folder of target, for a file that later takes target's place in one rename.
QString tempNameBeside(const QString& target);

// A new name for a kept copy in the folder of beside: stem + suffix when plainFirst and that name is
// free, otherwise stem-yyyyMMdd-HHmmss + suffix (with -2, -3... when a copy of the same second exists).
QString datedNameBeside(const QString& beside, const QString& stem, const QString& suffix,
                        bool plainFirst = true);

// Copies from into a new file to (which must not exist yet) and flushes it to disk. A partial file is
// removed before the error travels on.
void copyDurably(const QString& from, const QString& to);
// As copyDurably, without the flush: for a copy that is written further before syncFile flushes it once.
void copyUnflushed(const QString& from, const QString& to);

// Makes a second name for the file at from (a hard link, or a flushed copy where the disk has no
// links). to must not exist yet.
void linkOrCopy(const QString& from, const QString& to);

// Flushes a file that someone else wrote (the engine does not flush what VACUUM INTO writes).
void syncFile(const QString& path);

// Gives the permission bits of model to path, so a replaced file keeps who may read and write it.
void copyPermissions(const QString& model, const QString& path);

// Puts from in place of to in one step (to may exist and is replaced), then flushes the folder so the
// new name survives a power cut. There is no moment without a file named to.
void replace(const QString& from, const QString& to);

// Removes path if it is there; throws when it is there and cannot be removed.
void removeIfExists(const QString& path);

// Whether a and b are the same file on disk (also through links or another spelling of the path).
bool sameFile(const QString& a, const QString& b);

// Removes a temporary file when the scope ends, unless release() said it has taken its final name.
class TempFile {
public:
    explicit TempFile(QString path) : path_(std::move(path)) {}
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const QString& path() const { return path_; }
    void release() { released_ = true; }

private:
    QString path_;
    bool released_ = false;
};

}  // namespace filesteps

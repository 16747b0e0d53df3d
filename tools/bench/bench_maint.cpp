// Backup, restore and compaction of the whole file, beside the floor a backup is measured against: a
// plain copy of the same file in the same run.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "bench.h"
#include "maint/maintenance.h"
#include "store/payroll_file.h"

namespace {

// The copy of the database was written just before the run: put it on disk first, or the timed step
// would pay for writing out the copy as well.
void flush(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString beside(const QString& db, const QString& name) {
    return QFileInfo(db).absoluteDir().filePath(name);
}

BenchRegistrar plainCopy("maint: floor: plain copy of the file", [](const QString& db) {
    flush(db);
    const QString target = beside(db, QStringLiteral("plain.gzbk"));
    return timeIt([&] { std::filesystem::copy_file(db.toStdString(), target.toStdString()); });
});

BenchRegistrar plainCopySynced("maint: floor: plain copy of the file, flushed", [](const QString& db) {
    flush(db);
    const QString target = beside(db, QStringLiteral("plain.gzbk"));
    return timeIt([&] {
        std::filesystem::copy_file(db.toStdString(), target.toStdString());
        flush(target);
    });
});

// What every command pays besides its file work: closing the store and opening it again with its checks.
BenchRegistrar pauseAndReopen("maint: part: pause and reopen the store", [](const QString& db) {
    flush(db);
    PayrollFile file(db);
    file.open();
    return timeIt([&] { file.withFileClosed([] {}); });
});

BenchRegistrar backup("maint: backup (pause, copy, flush, rename, reopen)", [](const QString& db) {
    flush(db);
    PayrollFile file(db);
    file.open();
    Maintenance m(file);
    return timeIt([&] { m.backup(beside(db, QStringLiteral("backup.gzbk"))); });
});

BenchRegistrar restore("maint: restore with checks", [](const QString& db) {
    const QString source = beside(db, QStringLiteral("backup.gzbk"));
    QFile::copy(db, source);
    flush(source);
    flush(db);
    PayrollFile file(db);
    file.open();
    Maintenance m(file);
    return timeIt([&] { m.restore(source); });
});

BenchRegistrar compact("maint: compaction", [](const QString& db) {
    flush(db);
    PayrollFile file(db);
    file.open();
    Maintenance m(file);
    return timeIt([&] { m.compact(); });
});

}  // namespace

#include "store/file/leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include "store/file/file_check.h"
#include "store/file/raw_sqlite.h"

namespace leftovers {

namespace {

bool firstByteIsZero(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    char first = 1;
    return file.read(&first, 1) == 1 && first == 0;
}

bool isPlainFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

QString realPath(const QString& dbPath) {
    const QString real = QFileInfo(dbPath).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(dbPath).absoluteFilePath() : real;
}

bool removeIgnoredJournal(const QString& dbPath) {
    const QString journal = filecheck::journalPath(dbPath);
    // The engine's own rule: a journal whose first byte is zero holds nothing to roll back.
    if (!filecheck::hasJournal(dbPath) || !firstByteIsZero(journal) || !isPlainFile(journal)) return false;
    raw::Connection connection;
    if (connection.open(realPath(dbPath), SQLITE_OPEN_READWRITE) != SQLITE_OK) return false;
    sqlite3* db = connection.handle();
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    // Looked at again under the lock: a save that started in between has written a header by now.
    const bool removed = firstByteIsZero(journal) && ::unlink(QFile::encodeName(journal).constData()) == 0;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return removed;
}

QStringList removeInterruptedWork(const QString& dbPath) {
    const QFileInfo real(realPath(dbPath));
    const QDir folder = real.absoluteDir();
    // tempNameBeside() appends ".tmp-" and six hex digits. The engine's files beside a copy it worked on
    // (its journal, or the log and log index of a file read with a write-ahead log) go with the copy.
    const QString tmp = QStringLiteral("\\.tmp-[0-9a-f]{6}");
    const QString engineFiles = QStringLiteral("(?:-journal|-wal|-shm)?");
    const QRegularExpression ours(
        QStringLiteral("^(?:%1%2%3|db-before-restore[-0-9]*\\.gzbk%2|db-before-upgrade[-0-9]*\\.gzbk%2|db_"
                       "temp\\.mdb%3)$")
            .arg(QRegularExpression::escape(real.fileName()), tmp, engineFiles));
    QStringList removed;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        if (!ours.match(name).hasMatch() || !isPlainFile(path)) continue;
        if (::unlink(QFile::encodeName(path).constData()) == 0) removed << name;
    }
    return removed;
}

}  // namespace leftovers

#include "store/file/file_health_check.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>

#include <QVector>

#include <atomic>

#include "store/database.h"
#include "store/file/engine_errors.h"
#include "store/file/file_check.h"
#include "store/file/raw_sqlite.h"

struct FileHealthCheck::Run {
    QMutex mutex;  // guards handle against an interrupt while it closes
    QWaitCondition woken;
    sqlite3* handle = nullptr;
    std::atomic<bool> stopped = false;

    void interrupt() {
        stopped = true;
        QMutexLocker lock(&mutex);
        if (handle) sqlite3_interrupt(handle);
        woken.wakeAll();
    }

    // Waits for ms, or less when interrupted; false when interrupted.
    bool wait(int ms) {
        QMutexLocker lock(&mutex);
        const QDeadlineTimer deadline(ms);
        while (!stopped && !deadline.hasExpired()) woken.wait(&mutex, deadline);
        return !stopped;
    }
};

namespace {

enum class Outcome { Whole, Damaged, Stopped, Unknown };

struct Finding {
    Outcome outcome = Outcome::Unknown;
    QString detail;  // the engine's words
};

// One pass of PRAGMA quick_check over the whole file. lockFree: opened immutable, which takes no locks and
// so never holds up a writer.
Finding checkOnce(const QString& path, bool lockFree, FileHealthCheck::Run& run);

// The header's change counter, which every committed save moves, and whether a save is under way (a
// journal beside the file). Empty when the file cannot be read.
QByteArray changeStamp(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(24)) return {};
    QByteArray stamp = file.read(4);
    if (stamp.size() != 4 || QFileInfo::exists(path + QStringLiteral("-journal"))) return {};
    return stamp;
}

}  // namespace

FileHealthCheck::FileHealthCheck(QObject* parent) : QObject(parent) {}

FileHealthCheck::~FileHealthCheck() {
    stop();
}

bool FileHealthCheck::isRunning() const {
    return thread_ && thread_->isRunning();
}

void FileHealthCheck::stop() {
    if (!thread_) return;
    run_->interrupt();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    run_.reset();
}

void FileHealthCheck::start(const QString& path, int delayMs) {
    stop();
    auto run = std::make_shared<Run>();
    run_ = run;
    thread_ = QThread::create([this, run, path, delayMs] {
        if (delayMs > 0 && !run->wait(delayMs)) return;
        Finding found;
        // A lock-free read may meet a save half-way. A save changes the header's change counter, so a
        // pass during which the counter moved is run again. Damage seen on a still file is reported only
        // when a pass under the read lock, which holds every writer off for its length and so reads one
        // still state of the file, finds it too; a file it cannot lock is not called damaged.
        bool still = false;
        for (int attempt = 0; attempt < 3 && !still; ++attempt) {
            const QByteArray before = changeStamp(path);
            found = checkOnce(path, true, *run);
            if (found.outcome != Outcome::Damaged) break;
            still = changeStamp(path) == before && !before.isEmpty();
        }
        // A file that never held still is busy, not damaged: the next open checks it again.
        if (found.outcome == Outcome::Damaged) found = still ? checkOnce(path, false, *run) : Finding{};
        if (found.outcome == Outcome::Stopped || run->stopped) return;
        const QString description =
            found.outcome == Outcome::Damaged
                ? QStringLiteral(
                      "数据文件 %1 已损坏：检查发现其中有读不出或前后不一致的数据。继续录入和保存可能让损坏"
                      "扩大。请先不要保存，用“恢复”从最近的备份恢复数据；恢复前可以先用“备份”另存一份"
                      "现在的文件。\n%2")
                      .arg(QFileInfo(path).fileName(), engineDetail(found.detail))
                : QString();
        // Delivered on the thread of this object; a stop() before delivery waits for this thread, and
        // events queued for a destroyed object are dropped.
        QMetaObject::invokeMethod(
            this,
            [this, run, description] {
                if (run->stopped) return;
                if (!description.isEmpty()) emit damageFound(description);
                emit finished();
            },
            Qt::QueuedConnection);
    });
    thread_->setObjectName(QStringLiteral("file health check"));
    thread_->start(QThread::LowPriority);
}

namespace {

Finding checkOnce(const QString& path, bool lockFree, FileHealthCheck::Run& run) {
    raw::Connection connection;
    QString name = path;
    int flags = SQLITE_OPEN_READONLY;
    if (lockFree) {
        name = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
        flags |= SQLITE_OPEN_URI;
    }
    const int rc = connection.open(name, flags);
    sqlite3* db = connection.handle();
    {
        QMutexLocker lock(&run.mutex);
        if (run.stopped) return {Outcome::Stopped, {}};
        run.handle = db;
    }
    struct Forget {
        FileHealthCheck::Run& run;
        ~Forget() {
            QMutexLocker lock(&run.mutex);
            run.handle = nullptr;
        }
    } forget{run};
    if (rc != SQLITE_OK) return {Outcome::Unknown, raw::errorText(db)};
    // The locked pass waits for a save to finish rather than give up: it runs only when damage is
    // suspected, and on this thread nobody waits for it.
    sqlite3_busy_timeout(db, 10000);

    try {
        if (!lockFree) raw::exec(db, QStringLiteral("BEGIN"));
        {
            raw::Statement check(db, QStringLiteral("PRAGMA quick_check"));
            QStringList lines;
            while (check.next() && lines.size() < 3) lines << check.text(0);
            if (lines.value(0) != QLatin1String("ok")) return {Outcome::Damaged, oneLine(lines)};
        }
        if (const QString index = filecheck::indexProblem(db); !index.isEmpty()) return {Outcome::Damaged, index};
        return {Outcome::Whole, {}};
    } catch (const DbError&) {
        const int code = raw::errorCode(db) & 0xff;
        if (code == SQLITE_INTERRUPT || run.stopped) return {Outcome::Stopped, {}};
        // The engine refusing to read a page is damage too; a busy or missing file is not.
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_IOERR)
            return {Outcome::Damaged, raw::errorText(db)};
        return {Outcome::Unknown, raw::errorText(db)};
    }
}

}  // namespace

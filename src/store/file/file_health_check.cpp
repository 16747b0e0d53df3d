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

// An order-free fingerprint of rows: the sum of a 64-bit hash of each row's values. The same rows read
// through an index and through its table give the same sum.
struct RowSum {
    quint64 sum = 0;
};

void rowSumStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* acc = static_cast<RowSum*>(sqlite3_aggregate_context(context, sizeof(RowSum)));
    if (!acc) return;
    quint64 h = 1469598103934665603ull;
    auto mix = [&](const void* data, int size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (int i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        mix(&type, sizeof type);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_value_int64(argv[i]);
            mix(&v, sizeof v);
        } else if (type == SQLITE_FLOAT) {
            const double v = sqlite3_value_double(argv[i]);
            mix(&v, sizeof v);
        } else if (type != SQLITE_NULL) {
            const void* blob = sqlite3_value_blob(argv[i]);
            mix(blob, sqlite3_value_bytes(argv[i]));
        }
    }
    acc->sum += h * 0x9e3779b97f4a7c15ull | 1;
}

void rowSumFinal(sqlite3_context* context) {
    auto* acc = static_cast<RowSum*>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_int64(context, acc ? sqlite3_int64(acc->sum) : 0);
}

QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Every index read whole against its table: the same rows with the same values, or a description of the
// first index that differs. The page check does not compare them, and the settlement sums through its
// covering indexes, so an index that disagrees shows sums that no row holds. Each table is read once for
// all its indexes, then each index once; the reads cover only the indexed columns, so the index alone is
// read and never the table behind it.
QString indexProblem(sqlite3* db) {
    sqlite3_create_function_v2(db, "payroll_rowsum", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               rowSumStep, rowSumFinal, nullptr);
    struct Index {
        QString name, table, columns;
    };
    QVector<Index> indexes;
    {
        raw::Statement q(db, QStringLiteral("SELECT name, tbl_name FROM sqlite_schema WHERE type = 'index'"
                                            " ORDER BY tbl_name, name"));
        while (q.next()) indexes.push_back({q.text(0), q.text(1), {}});
    }
    for (Index& index : indexes) {
        raw::Statement q(db, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
        q.bind(1, index.name);
        QStringList columns{QStringLiteral("rowid")};
        while (q.next()) columns << quoted(q.text(0));
        index.columns = columns.join(QLatin1Char(','));
    }
    QString table;
    QStringList fromTable;
    for (int i = 0; i < indexes.size(); ++i) {
        const Index& index = indexes[i];
        if (index.table != table) {
            table = index.table;
            QStringList sums;
            for (const Index& other : std::as_const(indexes))
                if (other.table == table) sums << QStringLiteral("payroll_rowsum(%1)").arg(other.columns);
            raw::Statement q(db, QStringLiteral("SELECT %1 FROM %2 NOT INDEXED")
                                     .arg(sums.join(QLatin1Char(',')), quoted(table)));
            fromTable.clear();
            if (q.next())
                for (int c = 0; c < sums.size(); ++c) fromTable << q.text(c);
        }
        int position = 0;
        for (int k = 0; k < i; ++k) position += indexes[k].table == table ? 1 : 0;
        raw::Statement q(db, QStringLiteral("SELECT payroll_rowsum(%1) FROM %2 INDEXED BY %3")
                                 .arg(index.columns, quoted(table), quoted(index.name)));
        if (q.next() && q.text(0) != fromTable.value(position))
            return QStringLiteral("index %1 does not match table %2").arg(index.name, table);
    }
    return {};
}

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
        if (const QString index = indexProblem(db); !index.isEmpty()) return {Outcome::Damaged, index};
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

#include "store/file/file_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "store/database.h"
#include "store/file/engine_errors.h"
#include "store/file/raw_sqlite.h"
#include "store/file/schema.h"

namespace filecheck {

namespace {

const QByteArray kHeader("SQLite format 3\0", 16);

// A check must not hang on a file another program holds: a moment is enough to tell a lock.
constexpr int kBusyMilliseconds = 250;

const QString kNotOurs = QStringLiteral(
    "这不是本程序建立的数据文件，或者被别的程序改动过；为了不在保存时改动或丢失数据，程序不使用它。"
    "请用“恢复”从备份恢复，或换用本程序的数据文件。");

QString withDetail(const QString& sentence, const QString& detail) {
    return detail.isEmpty() ? sentence : sentence + QLatin1Char('\n') + engineDetail(detail);
}

// The tables that stay small whatever the years are read page by page even at start-up. salary and JK
// grow with every day entered (JK alone takes 4 ms at ten years) and are left to the check that runs
// after start-up.
const char* const kSmallTables[] = {"worker", "worker_class", "temp_ffb"};

QString damage(raw::Statement& check) {
    QStringList lines;
    while (check.next() && lines.size() < 3) lines << check.text(0);
    if (lines.value(0) == QLatin1String("ok")) return {};
    return withDetail(QStringLiteral("文件已损坏，其中有读不出或前后不一致的数据。请不要继续使用这个文件，"
                                     "用“恢复”从最近的备份恢复数据。"),
                      oneLine(lines));
}

// An order-free fingerprint of rows, column by column: for each argument, the sum over the rows of a
// 64-bit hash of its value together with the row's id (the first argument). The same rows read through
// an index and through its table give the same sums for the columns they share, so a table is read
// once for all its indexes; a value the index holds for another row, or a row it lacks, changes the
// sum of that column.
constexpr int kMaxSummedColumns = 32;

struct ColumnSums {
    int columns = 0;
    quint64 sum[kMaxSummedColumns];
};

quint64 mixed(quint64 x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

quint64 valueHash(sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    const quint64 typed = quint64(type) * 0x9e3779b97f4a7c15ull;
    if (type == SQLITE_INTEGER) return mixed(quint64(sqlite3_value_int64(value)) ^ typed);
    if (type == SQLITE_FLOAT) {
        const double v = sqlite3_value_double(value);
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return mixed(bits ^ typed);
    }
    if (type == SQLITE_NULL) return mixed(typed);
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(value));
    quint64 h = 1469598103934665603ull ^ typed;
    for (int i = 0, n = sqlite3_value_bytes(value); i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return mixed(h);
}

void columnSumsStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* acc = static_cast<ColumnSums*>(sqlite3_aggregate_context(context, sizeof(ColumnSums)));
    if (!acc) return;
    if (argc > kMaxSummedColumns) {
        sqlite3_result_error(context, "too many columns", -1);
        return;
    }
    if (acc->columns == 0) {
        acc->columns = argc;
        std::fill_n(acc->sum, argc, 0);
    }
    const quint64 row = mixed(quint64(sqlite3_value_int64(argv[0])) + 0x9e3779b97f4a7c15ull);
    for (int i = 0; i < argc; ++i) acc->sum[i] += mixed(valueHash(argv[i]) ^ row);
}

void columnSumsFinal(sqlite3_context* context) {
    auto* acc = static_cast<ColumnSums*>(sqlite3_aggregate_context(context, 0));
    QByteArray sums;
    for (int i = 0; acc && i < acc->columns; ++i) {
        if (i) sums += ' ';
        sums += QByteArray::number(acc->sum[i]);
    }
    sqlite3_result_text(context, sums.constData(), int(sums.size()), SQLITE_TRANSIENT);
}

QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The reads that compare indexes with tables: each table is read once for all its indexes, then each
// index once. The reads cover only the indexed columns, so an index is read alone and never the table
// behind it. Each read is a step of its own, so that steps can run on several connections at once.
struct IndexReads {
    struct Index {
        QString name, table;
        QStringList columns;  // rowid first
    };
    QVector<Index> indexes;
    QStringList tables;
    QVector<QStringList> tableColumns;  // every column an index of the table holds, rowid first
    // What each step found, by step: the sum of each column it read, in the order it read them.
    QVector<QStringList> found;

    explicit IndexReads(sqlite3* db) {
        raw::Statement q(db, QStringLiteral("SELECT name, tbl_name FROM sqlite_schema WHERE type = 'index'"
                                            " ORDER BY tbl_name, name"));
        while (q.next()) indexes.push_back(Index{q.text(0), q.text(1), {QStringLiteral("rowid")}});
        for (Index& index : indexes) {
            raw::Statement info(db, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
            info.bind(1, index.name);
            while (info.next()) index.columns << quoted(info.text(0));
            if (tables.isEmpty() || tables.last() != index.table) {
                tables << index.table;
                tableColumns << QStringList();
            }
            for (const QString& column : std::as_const(index.columns))
                if (!tableColumns.last().contains(column)) tableColumns.last() << column;
        }
        found.resize(steps());
    }

    int steps() const { return int(tables.size() + indexes.size()); }

    static void prepare(sqlite3* db) {
        sqlite3_create_function_v2(db, "payroll_column_sums", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   nullptr, columnSumsStep, columnSumsFinal, nullptr);
    }

    void run(sqlite3* db, int step) {
        QString sql;
        if (step < tables.size()) {
            sql = QStringLiteral("SELECT payroll_column_sums(%1) FROM %2 NOT INDEXED")
                      .arg(tableColumns[step].join(QLatin1Char(',')), quoted(tables[step]));
        } else {
            const Index& index = indexes[step - tables.size()];
            sql = QStringLiteral("SELECT payroll_column_sums(%1) FROM %2 INDEXED BY %3")
                      .arg(index.columns.join(QLatin1Char(',')), quoted(index.table), quoted(index.name));
        }
        raw::Statement q(db, sql);
        found[step] = q.next() ? q.text(0).split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList();
    }

    QString problem() const {
        for (int i = 0; i < indexes.size(); ++i) {
            const Index& index = indexes[i];
            const qsizetype table = tables.indexOf(index.table);
            const QStringList& fromIndex = found[tables.size() + i];
            for (int c = 0; c < index.columns.size(); ++c)
                if (fromIndex.value(c) != found[table].value(tableColumns[table].indexOf(index.columns[c])))
                    return QStringLiteral("index %1 does not match table %2").arg(index.name, index.table);
        }
        return {};
    }
};

}  // namespace

QString indexProblem(sqlite3* db) {
    IndexReads reads(db);
    IndexReads::prepare(db);
    for (int step = 0; step < reads.steps(); ++step) reads.run(db, step);
    return reads.problem();
}

Whole wholeFile(const QString& path, bool readPages) {
    Whole whole;
    whole.problem = headerProblem(path);
    if (!whole.problem.isEmpty()) return whole;
    std::unique_ptr<IndexReads> reads;
    {
        raw::Connection look;
        if (look.open(path, SQLITE_OPEN_READONLY) != SQLITE_OK) raw::fail(look.handle());
        try {
            reads = std::make_unique<IndexReads>(look.handle());
        } catch (const DbError&) {
            // The schema cannot be read: the page check below says why.
        }
    }
    // Step -1 is the page check, the longest single read; the others are the index reads. Two
    // processors keep three threads busy, as each of them also waits for the disk now and then.
    std::atomic<int> next{readPages ? -1 : 0};
    std::mutex failed;
    std::exception_ptr failure;
    auto worker = [&] {
        raw::Connection connection;
        try {
            for (int step = next++; reads ? step < reads->steps() : step < 0; step = next++) {
                if (step < 0) {
                    whole.problem = problem(path, Depth::Whole);
                    continue;
                }
                if (!connection.handle()) {
                    if (connection.open(path, SQLITE_OPEN_READONLY) != SQLITE_OK) raw::fail(connection.handle());
                    sqlite3_busy_timeout(connection.handle(), kBusyMilliseconds);
                    IndexReads::prepare(connection.handle());
                }
                reads->run(connection.handle(), step);
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failed);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 3; ++t) threads.emplace_back(worker);
    }
    if (!whole.problem.isEmpty()) return whole;
    // A read the engine refused on a file whose pages passed is damage all the same.
    if (failure) std::rethrow_exception(failure);
    if (reads) whole.indexes = reads->problem();
    return whole;
}

QString journalPath(const QString& path) {
    // The engine keeps the journal beside the file a link leads to, not beside the link.
    const QString real = QFileInfo(path).canonicalFilePath();
    return (real.isEmpty() ? path : real) + QStringLiteral("-journal");
}

QString kindProblem(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        const int error = errno;
        struct stat link {};
        const bool isLink = ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode);
        if (error == ELOOP)
            return QStringLiteral(
                "这是一个循环的链接：它经过别的链接又指回自己，找不到真正的数据文件。"
                "请删除这个链接，把真正的数据文件放在这里。");
        if (isLink && error == ENOENT)
            return QStringLiteral(
                       "这是一个链接，但它指向的文件 %1 不存在。请检查那个文件是否被移走、改名或删除，"
                       "或删除这个链接。")
                .arg(QDir::toNativeSeparators(QFileInfo(path).symLinkTarget()));
        if (error == ENOENT) return QStringLiteral("找不到这个文件。请检查文件是否被移走、改名或删除。");
        if (error == EACCES)
            return QStringLiteral("没有权限访问这个文件或它所在的文件夹。请让管理员给予访问权限。");
        return withDetail(QStringLiteral("无法查看这个文件。"), QString::fromLocal8Bit(std::strerror(error)));
    }
    const QString via = QFileInfo(path).isSymLink() ? QStringLiteral("（经由链接）") : QString();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("这是一个文件夹%1，不是数据文件。请把这个文件夹改名或移走，再放入数据文件。")
            .arg(via);
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral(
                   "这是一个命名管道（FIFO）%1，不是数据文件，程序不从它读取。请删除它，再放入数据文件。")
            .arg(via);
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral(
                   "这是一个设备文件%1，不是数据文件，程序不从它读取。请删除它或这个链接，再放入数据文件。")
            .arg(via);
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("这是一个套接字（socket）%1，不是数据文件。请删除它，再放入数据文件。")
            .arg(via);
    if (!S_ISREG(st.st_mode)) return QStringLiteral("这不是一个普通文件，不是数据文件。");
    return {};
}

bool hasJournal(const QString& path) {
    QFileInfo journal(journalPath(path));
    return journal.exists() && journal.size() > 0;
}

QString headerProblem(const QString& path) {
    // Asked before anything opens the file: opening a FIFO waits for a writer that never comes.
    if (QString kind = kindProblem(path); !kind.isEmpty()) return kind;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return withDetail(QStringLiteral("没有权限读取这个文件。请让管理员给这个文件读取权限，"
                                         "或把它复制到自己的文件夹。"),
                          file.errorString());
    const QByteArray head = file.read(kHeader.size());
    if (file.size() == 0)
        return QStringLiteral(
            "这个文件是空的（0 字节），里面没有任何数据，可能是复制或恢复时中断了。"
            "请用“恢复”从备份恢复；如果要从头开始，请删除这个空文件后重新启动程序。");
    if (head != kHeader)
        return withDetail(QStringLiteral("这不是本程序的数据文件：文件开头没有数据库的标志"
                                         "（可能是别的文件被改名，或文件被写坏了）。请用“恢复”从备份恢复，"
                                         "或换用本程序的数据文件。"),
                          head.startsWith(QByteArray("SQLite format 3"))
                              ? QString()
                              : QStringLiteral("file is not a database (%1 bytes)").arg(file.size()));
    // The header records the page size and, when its two counters agree, the number of pages; a file
    // shorter than that was cut off, by a copy that stopped or a full disk.
    file.seek(0);
    const QByteArray page1 = file.read(100);
    auto bigEndian = [&](int at, int bytes) {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | quint8(page1.at(at + i));
        return v;
    };
    const qint64 pageSize = page1.size() == 100 ? (bigEndian(16, 2) == 1 ? 65536 : bigEndian(16, 2)) : 0;
    const qint64 pages = page1.size() == 100 && bigEndian(24, 4) == bigEndian(92, 4) ? bigEndian(28, 4) : 0;
    if (page1.size() < 100 || file.size() < pageSize * pages)
        return withDetail(QStringLiteral("文件不完整：它比文件头记下的长度短，可能是复制时中断或磁盘已满。"
                                         "请用“恢复”从备份恢复。"),
                          QStringLiteral("%1 bytes of %2").arg(file.size()).arg(pageSize * pages));
    return {};
}

QString problem(const QString& path, Depth depth) {
    if (QString header = headerProblem(path); !header.isEmpty()) return header;

    raw::Connection connection;
    // Read-only and with locking: a file another program is saving into is reported as busy instead of
    // being read half-written. A journal beside the file is not rolled back on such a connection; the
    // engine refuses with a code of its own, reported below.
    if (connection.open(path, SQLITE_OPEN_READONLY) != SQLITE_OK)
        return explainEngineError(raw::errorCode(connection.handle()), raw::errorText(connection.handle()));
    sqlite3* db = connection.handle();
    sqlite3_busy_timeout(db, kBusyMilliseconds);

    try {
        if (QString different = schema::difference(db); !different.isEmpty())
            return withDetail(kNotOurs, different);
        if (depth == Depth::Whole) {
            raw::Statement check(db, QStringLiteral("PRAGMA quick_check"));
            return damage(check);
        }
        for (const char* table : kSmallTables) {
            raw::Statement check(db, QStringLiteral("PRAGMA quick_check(%1)").arg(QLatin1String(table)));
            if (QString damaged = damage(check); !damaged.isEmpty()) return damaged;
        }
        return {};
    } catch (const DbError& e) {
        if (raw::errorCode(db) == SQLITE_READONLY_ROLLBACK)
            return withDetail(
                QStringLiteral("这个文件的上一次保存没有完成，旁边的日志文件 %1 里存着撤回它所需的数据。"
                               "请不要删除日志文件。如果这是一个备份，请另选一个备份；"
                               "如果这是 db.mdb，请把它和日志文件一起留在可以写入的文件夹中，"
                               "程序打开它时会自动撤回那次未完成的保存。")
                    .arg(QFileInfo(journalPath(path)).fileName()),
                raw::errorText(db));
        return e.message();
    }
}

}  // namespace filecheck

/*
 * Registers an SQLite VFS that wraps the default one, so that files opened while it is registered
 * pass through a method table of its own. Writes and flushes first ask a shared rule list whether
 * to fail or to run some work, and the remaining file calls are handed on or answered here. The
 * rules, the opened names and the wrapped VFS sit in one process-wide State that the EngineFaults
 * object fills and empties, so that object has to exist before the connections under test are
 * opened. Apart from that, makeIndexStale() edits the schema table to leave an index behind its
 * table.
 */
#include "support/engine_faults.h"

#include <QFile>
#include <QMutex>

#include <sqlite3.h>

namespace {

// SQLITE_OK in a code means the rule has no say on that step. An empty namePart matches every
// file, since every string contains the empty one.
struct Rule {
    QString namePart;
    int writeCode = SQLITE_OK;
    int syncCode = SQLITE_OK;
    std::function<void()> onSync;
};

// The mutex guards rules and opened, which engine threads and the test both touch. real is read
// without it, so it is set before the shim is registered.
struct State {
    QMutex mutex;
    sqlite3_vfs* real = nullptr;
    QList<Rule> rules;
    QStringList opened;
};

State& state() {
    static State s;
    return s;
}

// A file as the shim opens it: the real file's own structure follows it in the same allocation.
struct ShimFile {
    // Must stay the first member: SQLite hands back a sqlite3_file pointer, and shim() casts that
    // same address to ShimFile.
    sqlite3_file base;
    // A pointer, because SQLite supplies raw memory and runs no constructor or destructor on it;
    // shimOpen() creates the string and shimClose() deletes it.
    QString* name;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

ShimFile* shim(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f);
}

// What the rules say for this file: the first failing code, and the work to run before a flush.
Rule ruleFor(const ShimFile* f) {
    // The result is a copy, so the lock is gone before the caller runs onSync, and that work may
    // itself add rules or call opened() without deadlock. Matching rules merge: one from
    // failWrites() and one from onSync() on the same file give both the code and the work.
    Rule out;
    QMutexLocker lock(&state().mutex);
    for (const Rule& r : std::as_const(state().rules)) {
        if (!f->name->contains(r.namePart)) continue;
        if (out.writeCode == SQLITE_OK) out.writeCode = r.writeCode;
        if (out.syncCode == SQLITE_OK) out.syncCode = r.syncCode;
        if (!out.onSync) out.onSync = r.onSync;
    }
    return out;
}

int shimClose(sqlite3_file* f) {
    const int rc = shim(f)->real()->pMethods ? shim(f)->real()->pMethods->xClose(shim(f)->real()) : SQLITE_OK;
    // The name is all the shim allocated; the memory of the file structure belongs to SQLite.
    delete shim(f)->name;
    return rc;
}
int shimRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return shim(f)->real()->pMethods->xRead(shim(f)->real(), buf, amount, offset);
}
int shimWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    // A failing write returns before the real file is reached, so no byte of it lands there.
    if (const int code = ruleFor(shim(f)).writeCode; code != SQLITE_OK) return code;
    return shim(f)->real()->pMethods->xWrite(shim(f)->real(), buf, amount, offset);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return shim(f)->real()->pMethods->xTruncate(shim(f)->real(), size);
}
int shimSync(sqlite3_file* f, int flags) {
    const Rule rule = ruleFor(shim(f));
    // The work runs even when another rule then fails this flush, and a rule it adds counts from
    // the next call, as this one's was already copied.
    if (rule.onSync) rule.onSync();
    if (rule.syncCode != SQLITE_OK) return rule.syncCode;
    return shim(f)->real()->pMethods->xSync(shim(f)->real(), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return shim(f)->real()->pMethods->xFileSize(shim(f)->real(), size);
}
int shimLock(sqlite3_file* f, int level) {
    return shim(f)->real()->pMethods->xLock(shim(f)->real(), level);
}
int shimUnlock(sqlite3_file* f, int level) {
    return shim(f)->real()->pMethods->xUnlock(shim(f)->real(), level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out) {
    return shim(f)->real()->pMethods->xCheckReservedLock(shim(f)->real(), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
    return shim(f)->real()->pMethods->xFileControl(shim(f)->real(), op, arg);
}
int shimSectorSize(sqlite3_file* f) {
    return shim(f)->real()->pMethods->xSectorSize(shim(f)->real());
}
int shimDeviceCharacteristics(sqlite3_file* f) {
    return shim(f)->real()->pMethods->xDeviceCharacteristics(shim(f)->real());
}
int shimShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return shim(f)->real()->pMethods->xShmMap(shim(f)->real(), region, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return shim(f)->real()->pMethods->xShmLock(shim(f)->real(), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) {
    shim(f)->real()->pMethods->xShmBarrier(shim(f)->real());
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag) {
    return shim(f)->real()->pMethods->xShmUnmap(shim(f)->real(), deleteFlag);
}
// No memory mapping: every read and write goes through the calls above.
int shimFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    // A null page with SQLITE_OK makes SQLite fall back to xRead.
    return SQLITE_OK;
}
int shimUnfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

// The entries are positional and follow sqlite3_io_methods. Version 3 tells SQLite that the
// shared-memory and fetch entries are present.
const sqlite3_io_methods kMethods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    sqlite3_vfs* real = state().real;
    ShimFile* s = shim(f);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so it stays null
    // until the real file has methods to close with.
    s->base.pMethods = nullptr;
    const int rc = real->xOpen(real, name, s->real(), flags, outFlags);
    if (!s->real()->pMethods) return rc;
    // SQLite passes a null name for temporary files; they are recorded with an empty one.
    s->name = new QString(name ? QString::fromUtf8(name) : QString());
    s->base.pMethods = &kMethods;
    QMutexLocker lock(&state().mutex);
    state().opened << *s->name;
    return rc;
}

// Everything but opening a file is the real file system's.
sqlite3_vfs makeShim(sqlite3_vfs* real) {
    sqlite3_vfs v = *real;
    // SQLite allocates this many bytes per file, so it must hold both structures: with 8-byte
    // pointers ShimFile takes 16, and the real file's part starts at offset 16.
    v.szOsFile = int(sizeof(ShimFile)) + real->szOsFile;
    v.zName = "payroll-test-faults";
    // The copied link belongs to the real VFS's place in SQLite's list.
    v.pNext = nullptr;
    v.xOpen = shimOpen;
    return v;
}

// Static, since SQLite keeps the pointer it is given at registration and not a copy.
sqlite3_vfs& shimVfs() {
    static sqlite3_vfs v;
    return v;
}

void addRule(Rule rule) {
    QMutexLocker lock(&state().mutex);
    state().rules << std::move(rule);
}

}  // namespace

EngineFaults::EngineFaults() {
    sqlite3_initialize();
    State& s = state();
    // The default found here must be the real VFS, so only one EngineFaults may live at a time; a
    // second would find the shim and wrap it in itself.
    s.real = sqlite3_vfs_find(nullptr);
    shimVfs() = makeShim(s.real);
    // The 1 makes the shim the default, which connections that name no VFS will use.
    sqlite3_vfs_register(&shimVfs(), 1);
}

EngineFaults::~EngineFaults() {
    sqlite3_vfs_unregister(&shimVfs());
    sqlite3_vfs_register(state().real, 1);
    QMutexLocker lock(&state().mutex);
    state().rules.clear();
    state().opened.clear();
}

void EngineFaults::failWrites(const QString& namePart, int code) {
    addRule({namePart, code, SQLITE_OK, {}});
}

void EngineFaults::failSyncs(const QString& namePart, int code) {
    addRule({namePart, SQLITE_OK, code, {}});
}

void EngineFaults::onSync(const QString& namePart, std::function<void()> work) {
    addRule({namePart, SQLITE_OK, SQLITE_OK, std::move(work)});
}

QStringList EngineFaults::opened() const {
    QMutexLocker lock(&state().mutex);
    return state().opened;
}

namespace {

void execOrFail(sqlite3* h, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before the engine's buffer is freed, because the fatal message still needs it.
        const QString text = QString::fromUtf8(error ? error : "?");
        sqlite3_free(error);
        qFatal("%s: %s", qPrintable(sql), qPrintable(text));
    }
}

}  // namespace

void makeIndexStale(const QString& path, const QString& index, const QString& change) {
    auto open = [&] {
        sqlite3* h = nullptr;
        // Without the create flag a wrong path fails here instead of making a new empty database.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
        return h;
    };
    sqlite3* h = open();
    QString rootAndSql;
    {
        sqlite3_stmt* st = nullptr;
        // An automatic index has NULL as its sql, which makes the joined value NULL too, so it
        // ends in the same fatal message as a missing index.
        sqlite3_prepare_v2(h, "SELECT rootpage || ',' || sql FROM sqlite_schema WHERE name = ?1", -1, &st,
                           nullptr);
        const QByteArray name = index.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            rootAndSql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // An unfinalized statement would make the sqlite3_close() below refuse.
        sqlite3_finalize(st);
    }
    if (rootAndSql.isEmpty()) qFatal("no index %s", qPrintable(index));
    const QString root = rootAndSql.section(QLatin1Char(','), 0, 0);
    const QString sql = rootAndSql.section(QLatin1Char(','), 1);
    // For "5,CREATE INDEX ix ON worker (name, id)" root is 5, sql is all after the first comma,
    // later commas included, and table is worker. This relies on an upper-case ON and a space
    // after the table name.
    const QString table = sql.section(QStringLiteral(" ON "), 1).section(QLatin1Char(' '), 0, 0);
    execOrFail(h, QStringLiteral("PRAGMA writable_schema=ON"));
    execOrFail(h, QStringLiteral("DELETE FROM sqlite_schema WHERE name = '%1'").arg(index));
    sqlite3_close(h);
    // A new connection reads the schema without the index, and leaves its pages alone.
    h = open();
    execOrFail(h, change);
    // The setting belongs to a connection, so the second one needs it again.
    execOrFail(h, QStringLiteral("PRAGMA writable_schema=ON"));
    // The old root page ties the entry to the untouched index pages. Quotes in the SQL are doubled
    // to fit the literal, so 'x' becomes ''x''.
    execOrFail(h,
               QStringLiteral("INSERT INTO sqlite_schema VALUES ('index', '%1', '%2', %3, '%4')")
                   .arg(index, table, root, QString(sql).replace(QLatin1Char('\''), QStringLiteral("''"))));
    sqlite3_close(h);
}

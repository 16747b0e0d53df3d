#include "store/server/server_transfer.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "store/change_log.h"
#include "store/data_location.h"
#include "store/database.h"
#include "store/file_steps.h"
#include "store/server/server_engine.h"
#include "store/tables.h"

namespace servertransfer {

namespace {

// The tables that hold the payroll; temp_ffb is every clerk's scratch table and is not carried.
QVector<TableLayout> dataTables() {
    QVector<TableLayout> out;
    for (const TableLayout& t : tables::layouts())
        if (t.name != QLatin1String("temp_ffb")) out.push_back(t);
    return out;
}

QString columnList(const TableLayout& t) {
    QStringList quoted;
    for (const QString& c : t.columns) quoted << QLatin1Char('"') + c + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

QString placeholders(const TableLayout& t) {
    return QStringList(t.columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
}

// Rows in the order they were added, which both engines keep as their row order.
void copyRows(Database& from, Database& to, const TableLayout& t) {
    Query rows = from.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columnList(t), t.name));
    Statement insert = to.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.name, columnList(t), placeholders(t)));
    QVariantList values(t.columns.size());
    while (rows.next()) {
        for (int c = 0; c < t.columns.size(); ++c) {
            QVariant v = rows.value(c);
            // The embedded file keeps dates as ISO text.
            if (v.typeId() == QMetaType::QDate) v = v.toDate().toString(Qt::ISODate);
            values[c] = v;
        }
        insert.run(values);
    }
}

}  // namespace

void exportTo(Database& server, const QString& path) {
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件 %1 已经存在。").arg(QDir::toNativeSeparators(path)));
    Database file(QFileInfo(path).absoluteFilePath());
    file.open();
    // One snapshot for all four tables: a day saved by another clerk half-way through the export is
    // either wholly in the backup or not at all.
    server.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    try {
        const QVariant session = server.scalar(QStringLiteral("SELECT pg_backend_pid()"));
        file.transaction([&] {
            for (const TableLayout& t : dataTables()) copyRows(server, file, t);
            // A read the store asked again on a new connection would have left the snapshot.
            if (server.scalar(QStringLiteral("SELECT pg_backend_pid()")) != session)
                throw DbError(QStringLiteral("导出时与服务器的连接中断了，请再试一次。"));
        });
        server.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            server.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
        throw;
    }
    file.close();
}

QStringList otherConnections(Database& server) {
    QStringList out;
    // Of another user's connection the server shows one who is no administrator only the user and the
    // program's name (no address, no start): what it does not show is left out, never guessed. The
    // server's own workers (autovacuum and the like) are nobody to ask.
    Query q = server.query(QStringLiteral(
        "SELECT usename, application_name, backend_start IS NOT NULL, coalesce(host(client_addr), '本机'),"
        " to_char(backend_start, 'YYYY-MM-DD HH24:MI') FROM pg_stat_activity"
        " WHERE datname = current_database() AND pid <> pg_backend_pid()"
        " AND (backend_type = 'client backend' OR (backend_type IS NULL AND usename IS NOT NULL))"
        " ORDER BY backend_start, pid"));
    while (q.next()) {
        const bool shown = q.value(2).toBool();
        QStringList known;
        if (shown) known << q.text(3);
        if (!q.text(1).isEmpty()) known << q.text(1);
        if (shown) known << QStringLiteral("%1 起").arg(q.text(4));
        out << (known.isEmpty()
                    ? q.text(0)
                    : QStringLiteral("%1（%2）").arg(q.text(0), known.join(QStringLiteral("，"))));
    }
    return out;
}

void importFrom(Database& server, const QString& path) {
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件 %1 不存在。").arg(QDir::toNativeSeparators(path)));
    // Opened as at start-up: a file that is no payroll file or is damaged is refused here, unread.
    Database file(QFileInfo(path).absoluteFilePath());
    file.open();
    server.transaction([&] {
        // Asked inside the transaction: a clerk who connects from here on waits for the lock.
        const QStringList others = otherConnections(server);
        if (!others.isEmpty())
            throw DbError(QStringLiteral("还有其他用户连接着这个数据库，恢复会替换他们正在使用的数据。"
                                         "请他们退出程序后再恢复：\n%1")
                              .arg(others.join(QLatin1Char('\n'))));
        // Every worker before and after changed, on every date: the pages hear it as they hear any write.
        QList<int> workers;
        auto listWorkers = [&] {
            Query q = server.query(QStringLiteral("SELECT id FROM worker"));
            while (q.next()) workers << q.integer(0);
        };
        listWorkers();
        // The change log is replaced by the backup's with its own stamps: the guards that keep every
        // other write from changing it or stamping it anew stand aside for this transaction alone. Only
        // the table's owner may do so; a clerk's restore is refused here and changes nothing.
        server.exec(QStringLiteral("ALTER TABLE change_log DISABLE TRIGGER USER"));
        for (const TableLayout& t : dataTables()) server.exec(QStringLiteral("DELETE FROM %1").arg(t.name));
        for (const TableLayout& t : dataTables()) copyRows(file, server, t);
        server.exec(QStringLiteral("ALTER TABLE change_log ENABLE TRIGGER USER"));
        changelog::write(server, {changelog::kind::restore, 0, {}, QStringLiteral("恢复备份"), {},
                                  QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())});
        listWorkers();
        workers = ascendingIds(workers);
        server.note(Changes{RosterChange{workers, true}, RecordsChange{workers, {}, {}}, true});
    });
    server.afterBulkWrite();
}

}  // namespace servertransfer

namespace {

// Writes the server's payroll onto target, replacing a file there only once the copy is complete.
void exportOnto(Database& server, const QString& target) {
    filesteps::TempFile temp(filesteps::tempNameBeside(target));
    servertransfer::exportTo(server, temp.path());
    filesteps::syncFile(temp.path());
    filesteps::replace(temp.path(), target);
    temp.release();
}

class ServerRestore final : public RestoreSteps {
public:
    ServerRestore(Database& server, QString source) : server_(server), source_(std::move(source)) {}

    // The import checks the file as a file is checked at start-up, inside its transaction.
    void check(const StepHooks&) override {}

    void prepare(const StepHooks&) override {
        // A server has no folder of its own on this computer: the copy of what it holds now goes where
        // the program keeps its file, under a new name for each restore.
        const QString kept =
            filesteps::datedNameBeside(data_location::databasePath(), QStringLiteral("server-before-restore"),
                                       QStringLiteral(".gzbk"), false);
        exportOnto(server_, kept);
        kept_ = kept;
        servertransfer::importFrom(server_, source_);
    }

    // The pages show what the server now holds: a fresh connection, and everything reloads.
    void replace(const StepHooks& hooks) override {
        hooks.paused([] { return true; });
    }

    QString keptCopy() const override { return kept_; }

private:
    Database& server_;
    const QString source_;
    QString kept_;
};

}  // namespace

void ServerCopies::backup(const QString& target, const StepHooks&) {
    exportOnto(server_, target);
}

QString ServerCopies::notRestored() const {
    return QStringLiteral("没有恢复，服务器上的数据没有改动。\n%1");
}

std::unique_ptr<RestoreSteps> ServerCopies::restore(const QString& source) {
    return std::make_unique<ServerRestore>(server_, source);
}

void ServerCopies::compact(const StepHooks&) {
    throw DbError(QStringLiteral("服务器上的数据由服务器自己整理存储空间，本程序不压缩它。"));
}

std::unique_ptr<CopySteps> ServerEngine::copySteps(Database& db) const {
    return std::make_unique<ServerCopies>(db);
}

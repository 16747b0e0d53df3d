#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <signal.h>
#include <sys/resource.h>

#include "store/database.h"
#include "store/payroll_file.h"
#include "support/temp_db.h"

namespace maintfixture {

inline QByteArray bytesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

// A program folder with a db.mdb of a few workers and enough days to span a few hundred pages, opened
// through a PayrollFile as the program does.
struct Folder {
    QTemporaryDir dir;
    std::unique_ptr<PayrollFile> file;

    explicit Folder(const QStringList& names = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")},
                    int days = 600) {
        file = std::make_unique<PayrollFile>(dir.filePath(QStringLiteral("db.mdb")));
        file->open();
        Database& db = file->db();
        db.transaction([&] {
            for (int i = 0; i < names.size(); ++i)
                db.exec(QStringLiteral("INSERT INTO worker VALUES (?, ?, 0)"), {i + 1, names[i]});
            Statement day = db.prepare(QStringLiteral("INSERT INTO salary VALUES (?, ?, ?, 1.5, 8, 12, ?)"));
            const QDate first(2020, 1, 1);
            for (int d = 0; d < days; ++d) {
                const QDate date = first.addDays(d);
                for (int w = 1; w <= names.size(); ++w)
                    day.run({date.year() * 10000 + date.month() * 100 + date.day(), w, QStringLiteral("件"),
                             date.toString(Qt::ISODate)});
            }
            noteSeeded(db);
        });
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString db() const { return path(QStringLiteral("db.mdb")); }
    QByteArray bytes() const { return bytesOf(db()); }

    // The workers' names through the program's own connection: proves it is open and on which data.
    QStringList workers() {
        QStringList out;
        Query q = file->db().query(QStringLiteral("SELECT name_worker FROM worker ORDER BY id"));
        while (q.next()) out << q.text(0);
        return out;
    }
    int salaryRows() { return file->db().scalar(QStringLiteral("SELECT count(*) FROM salary")).toInt(); }

    // Files in the folder other than db.mdb, so a test sees a temporary file left behind.
    QStringList strays(const QStringList& expected = {}) const {
        QStringList out = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        out.removeAll(QStringLiteral("db.mdb"));
        for (const QString& e : expected) out.removeAll(e);
        return out;
    }
};

// A full disk, for this process: files cannot grow past `bytes` until the object goes. The signal a
// write past the limit raises is ignored, so the write fails with EFBIG instead of ending the test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
};

}  // namespace maintfixture

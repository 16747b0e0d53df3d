#include "maint/auto_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

#include "maint/maintenance.h"
#include "core/clock.h"
#include "store/database.h"
#include "store/file/leftovers.h"
#include "store/file/raw_sqlite.h"

namespace autobackup {

namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-dd-HHmmss");
constexpr int kNewestKept = 10;
constexpr int kMonthsKept = 12;

// The header's change counter, which every committed save moves, and the file's size: a copy whose
// header and size are those of db.mdb holds what db.mdb holds.
QByteArray contentStamp(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(28).mid(24) + QByteArray::number(file.size());
}

// A new name in the folder for a copy made now; a second copy in the same second gets -2, -3...
QString newName(const QDir& folder, const QDateTime& now) {
    const QString stamp = QStringLiteral("db-") + now.toString(kStampFormat);
    QString name = stamp + QStringLiteral(".gzbk");
    for (int n = 2; QFileInfo::exists(folder.filePath(name)); ++n)
        name = QStringLiteral("%1-%2.gzbk").arg(stamp).arg(n);
    return folder.filePath(name);
}

// The workers on the roster (current), or every worker ever entered; -1 when the file cannot be read.
int workerCount(const QString& path, bool current = true) {
    raw::Connection connection;
    if (connection.open(path, SQLITE_OPEN_READONLY) != SQLITE_OK) return -1;
    // A copy of a build before former workers were kept counts every worker.
    for (const char* sql : {current ? "SELECT count(*) FROM worker WHERE id NOT IN (SELECT id FROM worker_left)"
                                    : "SELECT count(*) FROM worker",
                            "SELECT count(*) FROM worker"}) {
        try {
            raw::Statement q(connection.handle(), QString::fromLatin1(sql));
            if (q.next()) return q.integer(0);
        } catch (const DbError&) {
        }
    }
    return -1;
}

}  // namespace

QString folderName() {
    return QStringLiteral("自动备份");
}

QString folderFor(const QString& dbPath) {
    return QFileInfo(leftovers::realPath(dbPath)).absoluteDir().filePath(folderName());
}

QVector<Copy> list(const QString& dbPath) {
    static const QRegularExpression ours(QStringLiteral("^db-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(?:-\\d+)?\\.gzbk$"));
    const QDir folder(folderFor(dbPath));
    QVector<Copy> copies;
    for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("db-*.gzbk")}, QDir::Files)) {
        const QRegularExpressionMatch match = ours.match(info.fileName());
        if (!match.hasMatch()) continue;
        const QDateTime made = QDateTime::fromString(match.captured(1), kStampFormat);
        if (made.isValid()) copies.push_back({info.absoluteFilePath(), made});
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.made != b.made ? a.made > b.made : a.path > b.path;
    });
    return copies;
}

QVector<bool> kept(const QVector<QDateTime>& made, const QDate& today) {
    QVector<int> newestFirst(made.size());
    std::iota(newestFirst.begin(), newestFirst.end(), 0);
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [&](int a, int b) { return made[a] > made[b]; });
    QVector<bool> keep(made.size(), false);
    for (int i = 0; i < std::min<int>(kNewestKept, newestFirst.size()); ++i) keep[newestFirst[i]] = true;
    const QDate thisMonth(today.year(), today.month(), 1);
    for (int m = 0; m < kMonthsKept; ++m) {
        const QDate first = thisMonth.addMonths(-m);
        const QDate next = first.addMonths(1);
        for (int i : newestFirst) {
            const QDate day = made[i].date();
            if (day >= first && day < next) {
                keep[i] = true;
                break;
            }
        }
    }
    return keep;
}

QString run(Maintenance& maintenance, const QString& dbPath, Occasion occasion) {
    const QDateTime now = AppClock::now();
    const QDir folder(folderFor(dbPath));
    try {
        QVector<Copy> copies = list(dbPath);
        const bool changed =
            copies.isEmpty() || contentStamp(copies.first().path) != contentStamp(leftovers::realPath(dbPath));
        // A file with no worker yet (a first start) holds nothing worth a copy.
        const bool due = changed && (occasion == Occasion::Exit || copies.isEmpty() ||
                                     copies.first().made.date() < now.date()) &&
                         workerCount(leftovers::realPath(dbPath), false) > 0;
        if (due) {
            if (!QDir().mkpath(folder.path()))
                throw DbError(QStringLiteral("无法建立文件夹 %1。").arg(QDir::toNativeSeparators(folder.path())));
            maintenance.backup(newName(folder, now));
            copies = list(dbPath);
        }
        QVector<QDateTime> made;
        for (const Copy& copy : std::as_const(copies)) made << copy.made;
        const QVector<bool> keep = kept(made, now.date());
        for (int i = 0; i < copies.size(); ++i)
            if (!keep[i]) QFile::remove(copies[i].path);
    } catch (const DbError& e) {
        // One line for the status bar, without the sentence that speaks of the file backed up over.
        QString why = e.message();
        why.remove(QStringLiteral("备份没有完成，原有的文件没有改动。")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return QStringLiteral("自动备份没有完成：%1 下次退出程序时会再试。").arg(why.trimmed());
    }
    return {};
}

QString describe(const Copy& copy, const QDate& today) {
    const qint64 days = copy.made.date().daysTo(today);
    const QString when = days <= 0 ? QStringLiteral("今天") : QStringLiteral("%1 天前").arg(days);
    const int workers = workerCount(copy.path);
    return QStringLiteral("自动备份 %1，%2%3")
        .arg(copy.made.toString(QStringLiteral("yyyy-MM-dd HH:mm")), when,
             workers < 0 ? QString() : QStringLiteral("，员工 %1 人").arg(workers));
}

}  // namespace autobackup

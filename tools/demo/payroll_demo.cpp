// payroll-demo PATH [--workers N] [--years Y] [--seed S] [--end YYYY-MM-DD]
// Writes a demo payroll database: job types, workers (some unclassified), day sheets that use every
// billing method, rewards and penalties. Without --years it covers the last three months.
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

#include "maint/demo_data.h"
#include "store/database.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString path;
    int workers = 0, years = 0;
    quint32 seed = 20111;
    bool workLines = true;
    QDate end = QDate::currentDate();
    bool unknown = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--workers") && hasValue)
            workers = args[++i].toInt();
        else if (a == QLatin1String("--years") && hasValue)
            years = args[++i].toInt();
        else if (a == QLatin1String("--seed") && hasValue)
            seed = args[++i].toUInt();
        else if (a == QLatin1String("--no-lines"))
            workLines = false;
        else if (a == QLatin1String("--end") && hasValue)
            end = QDate::fromString(args[++i], Qt::ISODate);
        else if (a.startsWith(QLatin1Char('-')))
            unknown = true;  // --help and the like: the usage, not a demo file of that name
        else
            path = a;
    }
    if (unknown || path.isEmpty() || !end.isValid()) {
        std::fprintf(stderr,
                     "usage: payroll-demo PATH|postgresql://user@host:port/db [--workers N] [--years Y] "
                     "[--seed S] [--end YYYY-MM-DD] [--no-lines]\n");
        return 2;
    }
    // A server's database must be new or empty, as a file must be new.
    const std::optional<ServerAddress> server = ServerAddress::fromUrl(path);
    QFileInfo info(path);
    if (!server && info.exists()) {
        std::fprintf(stderr, "%s exists; the demo writes only new files\n", qPrintable(path));
        return 1;
    }
    if (!server && ServerAddress::looksLikeUrl(path)) {
        QString why;
        ServerAddress::fromUrl(path, &why);
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(why));
        return 2;
    }
    Database db = server ? Database(*server) : Database(info.absoluteFilePath());
    try {
        db.open();
        const QString summary = writeDemoData(db, {workers, years, seed, end, workLines});
        // The path goes in whole: an address's %2F must not be taken for a place to fill.
        QTextStream(stdout) << path << QStringLiteral(": ") << summary << QLatin1Char('\n');
        // A server just filled plans its reads well only once its statistics are made.
        db.afterBulkWrite();
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}

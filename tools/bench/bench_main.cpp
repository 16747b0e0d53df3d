// payroll-bench DB [--runs N] [--only TEXT] [--server postgresql://user@host:port/dbname]
// Times the program's actions on a copy of DB and prints the median of N runs per action. With --server,
// the actions that a server changes run there too, in the same run, with their ratio to the file.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench.h"
#include "store/database.h"
#include "store/server_address.h"
#include "ui/app_setup.h"
#include "ui/prompts.h"

namespace {

// Benchmark cases enter a shared list while the program's static objects are being constructed,
// before main runs. main then sorts them, filters them by name and server support, and calls each
// one repeatedly with the location of a database. A case does its own setup and returns only the
// seconds it measured through timeIt, which main turns into milliseconds and reduces to one
// printed row.
struct Case {
    QString name;
    BenchCase fn;
    bool onServer;
};

// The list is a local static so that it exists at the first registration: registrars are globals
// in several source files, and the order in which those files are initialised is not fixed.
std::vector<Case>& cases() {
    static std::vector<Case> all;
    return all;
}

// Takes its own copy to sort, so the caller's run order stays as it was. An even count gives the
// upper of the two middle values: with 4 runs, index 2 is the third smallest. The list must not be
// empty.
double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

BenchRegistrar::BenchRegistrar(const char* name, BenchCase fn, bool onServer) {
    // Case names contain Chinese text, so the bytes are read as UTF-8.
    cases().push_back({QString::fromUtf8(name), std::move(fn), onServer});
}

std::unique_ptr<Database> openBenchDatabase(const QString& location) {
    std::unique_ptr<Database> db;
    if (const auto server = ServerAddress::fromUrl(location))
        db = std::make_unique<Database>(*server);
    else
        db = std::make_unique<Database>(location);
    db->open();
    return db;
}

// Makes the same choice between server and file as openBenchDatabase but opens nothing, and
// flushes a file first.
Location benchLocation(const QString& location) {
    if (const auto server = ServerAddress::fromUrl(location)) return *server;
    return onDisk(location);
}

// Flushes a freshly copied file so that its pending writes don't fall into the timed step. If the
// file can't be opened, the flush is skipped and the path is still returned.
QString onDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return path;
}

double timeIt(const std::function<void()>& body) {
    QElapsedTimer t;
    t.start();
    body();
    return double(t.nsecsElapsed()) / 1e9;
}

int main(int argc, char* argv[]) {
    // Must precede the QApplication constructor, which picks the platform plugin. A value already
    // set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication(app);
    QStringList args = app.arguments().mid(1);
    int runs = 5;
    QString only;
    QString source;
    QString server;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--server") && i + 1 < args.size())
            server = args[++i];
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
        else
            source = args[i];
    }
    if (source.isEmpty() || !QFile::exists(source)) {
        std::fprintf(stderr, "usage: payroll-bench DB [--runs N] [--only TEXT] [--server URL]\n");
        return 2;
    }
    // Boxes would block a timed run: answer them all with their default.
    Prompts::setScripted(true);
    // Registration order can vary between builds; sorting by name keeps the table stable and
    // related cases together.
    std::sort(cases().begin(), cases().end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    QTextStream out(stdout);
    out << QStringLiteral("%1  %2  %3  %4")
               .arg(QStringLiteral("action"), -44)
               .arg(QStringLiteral("median ms"), 10)
               .arg(QStringLiteral("min ms"), 9)
               .arg(QStringLiteral("max ms"), 9)
        << (server.isEmpty() ? QString()
                             : QStringLiteral("  %1  %2")
                                   .arg(QStringLiteral("server ms"), 10)
                                   .arg(QStringLiteral("ratio"), 6))
        << QLatin1Char('\n');
    for (const Case& c : cases()) {
        if (!only.isEmpty() && !c.name.contains(only)) continue;
        // With a server given, cases that are not marked for it are left out altogether, their
        // file runs included.
        if (!server.isEmpty() && !c.onServer) continue;
        std::vector<double> times, serverTimes;
        // File and server take turns run by run, so a busy moment of the machine weighs on both alike.
        for (int r = 0; r < runs; ++r) {
            // Each file run gets a new copy, removed at the end of the iteration, so no run sees
            // what an earlier one saved.
            QTemporaryDir dir;
            const QString copy = dir.filePath(QStringLiteral("db.mdb"));
            QFile::copy(source, copy);
            times.push_back(c.fn(copy) * 1000.0);
            Prompts::reset();
            if (!server.isEmpty()) {
                serverTimes.push_back(c.fn(server) * 1000.0);
                Prompts::reset();
            }
        }
        const double fileMedian = median(times);
        out << QStringLiteral("%1  %2  %3  %4")
                   .arg(c.name, -44)
                   .arg(fileMedian, 10, 'f', 2)
                   .arg(*std::min_element(times.begin(), times.end()), 9, 'f', 2)
                   .arg(*std::max_element(times.begin(), times.end()), 9, 'f', 2);
        if (!server.isEmpty()) {
            const double serverMedian = median(serverTimes);
            out << QStringLiteral("  %1  %2")
                       .arg(serverMedian, 10, 'f', 2)
                       .arg(serverMedian / fileMedian, 6, 'f', 2);
        }
        out << QLatin1Char('\n');
        // Shows each row as soon as its case is done, even when output goes to a pipe.
        out.flush();
    }
    return 0;
}

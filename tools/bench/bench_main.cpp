// payroll-bench DB [--runs N] [--only TEXT]
// Times the program's actions on a copy of DB and prints the median of N runs per action.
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

#include "ui/app_setup.h"
#include "ui/prompts.h"
#include "bench.h"

namespace {

std::vector<std::pair<QString, BenchCase>>& cases() {
    static std::vector<std::pair<QString, BenchCase>> all;
    return all;
}

}  // namespace

BenchRegistrar::BenchRegistrar(const char* name, BenchCase fn) {
    cases().emplace_back(QString::fromUtf8(name), std::move(fn));
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication(app);
    QStringList args = app.arguments().mid(1);
    int runs = 5;
    QString only;
    QString source;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size()) only = args[++i];
        else source = args[i];
    }
    if (source.isEmpty() || !QFile::exists(source)) {
        std::fprintf(stderr, "usage: payroll-bench DB [--runs N] [--only TEXT]\n");
        return 2;
    }
    // Boxes would block a timed run: answer them all with their default.
    Prompts::setScripted(true);
    std::sort(cases().begin(), cases().end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QTextStream out(stdout);
    out << QStringLiteral("%1  %2  %3  %4\n").arg(QStringLiteral("action"), -44).arg(QStringLiteral("median ms"), 10)
               .arg(QStringLiteral("min ms"), 9).arg(QStringLiteral("max ms"), 9);
    for (const auto& [name, fn] : cases()) {
        if (!only.isEmpty() && !name.contains(only)) continue;
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) {
            QTemporaryDir dir;
            const QString copy = dir.filePath(QStringLiteral("db.mdb"));
            QFile::copy(source, copy);
            times.push_back(fn(copy) * 1000.0);
            Prompts::reset();
        }
        std::sort(times.begin(), times.end());
        out << QStringLiteral("%1  %2  %3  %4\n")
                   .arg(name, -44)
                   .arg(times[times.size() / 2], 10, 'f', 2)
                   .arg(times.front(), 9, 'f', 2)
                   .arg(times.back(), 9, 'f', 2);
        out.flush();
    }
    return 0;
}

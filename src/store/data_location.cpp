#include "store/data_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace data_location {

namespace {

const QString kFolderName = QStringLiteral("varelt-payroll");

// /usr belongs to the package manager: a program found there is installed, whoever runs it.
bool isSystemFolder(const QString& dir) {
    const QString clean = QDir::cleanPath(dir);
    return clean == QLatin1String("/usr") || clean.startsWith(QLatin1String("/usr/"));
}

}  // namespace

QString folderFor(const Facts& facts) {
    if ((facts.programDirWritable || facts.dbBesideProgram) && !isSystemFolder(facts.programDir))
        return QDir::cleanPath(facts.programDir);
    // The XDG base directory rules say a relative XDG_DATA_HOME is to be ignored.
    QString base = facts.xdgDataHome;
    if (base.isEmpty() || QDir::isRelativePath(base)) base = facts.home + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QLatin1Char('/') + kFolderName);
}

Facts forThisProgram() {
    Facts facts;
    facts.programDir = QCoreApplication::applicationDirPath();
    facts.programDirWritable = QFileInfo(facts.programDir).isWritable();
    facts.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    facts.home = QDir::homePath();
    // A link or anything else under that name counts too: the start-up says what is wrong with it rather
    // than silently using another file.
    const QFileInfo beside(facts.programDir + QStringLiteral("/db.mdb"));
    facts.dbBesideProgram = beside.exists() || beside.isSymLink();
    return facts;
}

QString databasePathFor(const Facts& facts) {
    const QString folder = folderFor(facts);
    // A folder that cannot be made shows up as the engine's own error when the file is opened.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/db.mdb");
}

QString databasePath() {
    return databasePathFor(forThisProgram());
}

QString helpFileFor(const QString& programDir) {
    const QString beside = QDir::cleanPath(programDir + QStringLiteral("/help.chm"));
    if (QFileInfo::exists(beside)) return beside;
    const QString installed = QDir::cleanPath(programDir + QStringLiteral("/../share/") + kFolderName +
                                              QStringLiteral("/help.chm"));
    return QFileInfo::exists(installed) ? installed : beside;
}

QString helpFile() {
    return helpFileFor(QCoreApplication::applicationDirPath());
}

QString describe(const QString& databasePath) {
    return QStringLiteral("数据文件：") + QDir::toNativeSeparators(databasePath);
}

}  // namespace data_location

#pragma once

#include <QString>

// Where the program keeps its files. A copy run from a folder the user can write (the build folder, a USB
// stick) keeps db.mdb beside itself, so a portable copy carries its data along. A db.mdb already beside
// the program is always the one used, also when that folder has become read-only (a CD, a stick with
// its write lock on): the data is shown read-only with a warning instead of an empty file elsewhere.
// An installed copy lives in a folder the user cannot write, or under /usr where nothing may be written
// even by root; it keeps db.mdb in the user's data folder instead.
namespace data_location {

// What the rule looks at; gathered from the system by forThisProgram().
struct Facts {
    QString programDir;  // the folder of the running program file
    bool programDirWritable = false;
    QString xdgDataHome;           // $XDG_DATA_HOME as set, possibly empty or relative
    QString home;                  // the user's home folder
    bool dbBesideProgram = false;  // a db.mdb (of any kind) is already there
};

// The folder that holds db.mdb, without a trailing separator. Pure: creates nothing.
QString folderFor(const Facts& facts);

// The facts of the running program (needs a QCoreApplication for its folder).
Facts forThisProgram();

// The absolute path of db.mdb under the rule; creates its folder when missing.
QString databasePathFor(const Facts& facts);
QString databasePath();

// The help file: beside the program when it is there (a build or a portable copy), otherwise where the
// package installs it, ../share/varelt-payroll/help.chm from the program's folder. Returns the first
// of the two that exists, or the one beside the program when neither does.
QString helpFileFor(const QString& programDir);
QString helpFile();

// The line that tells the user where the data is: "数据文件：" and the path in the system's own form.
QString describe(const QString& databasePath);

}  // namespace data_location

#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

class Maintenance;

// Copies of db.mdb that the program keeps without being asked, in the folder 自动备份 beside it: at a
// clean exit when anything was written since the last copy, and at the first start of a day. Each is the
// same file 备份 writes, named by the moment it was made (db-2026-12-14-180205.gzbk), so the names sort by
// date. A payroll on a server is copied by its administrator's nightly dump instead.
namespace autobackup {

// The folder's name, as the guide and 恢复 name it.
QString folderName();
// The folder beside the data file at dbPath (links followed).
QString folderFor(const QString& dbPath);

struct Copy {
    QString path;
    QDateTime made;
};

// The automatic backups of the data file at dbPath, newest first; files of other names are not ours.
QVector<Copy> list(const QString& dbPath);

// Which copies the rule keeps, for copies made at these moments (any order): the ten newest, and the
// newest of each of the twelve months up to the month of today. The answer is in the order given.
QVector<bool> kept(const QVector<QDateTime>& made, const QDate& today);

enum class Occasion {
    Start,  // a copy when the newest one is from an earlier day and the file changed since
    Exit,   // a copy when the file changed since the newest one
};

// Makes the copy that is due on this occasion and removes the ones the rule no longer keeps. Never
// throws: what went wrong comes back as a sentence for the status bar, and the next exit tries again
// (the file still differs from the newest copy). Empty when nothing was due or all went well.
QString run(Maintenance& maintenance, const QString& dbPath, Occasion occasion);

// How 恢复 lists a copy: "自动备份 2026-12-14 18:02，3 天前，员工 30 人".
QString describe(const Copy& copy, const QDate& today);

}  // namespace autobackup

#include "store/file/engine_errors.h"

#include <sqlite3.h>

namespace {

// The primary code, found from the text when the caller has no code (a driver that lost it).
int primaryCode(int code, const QString& message) {
    if (code > 0) return code & 0xff;
    const struct {
        const char* text;
        int code;
    } known[] = {
        {"database is locked", SQLITE_BUSY},       {"database table is locked", SQLITE_LOCKED},
        {"database or disk is full", SQLITE_FULL}, {"attempt to write a readonly database", SQLITE_READONLY},
        {"disk I/O error", SQLITE_IOERR},          {"database disk image is malformed", SQLITE_CORRUPT},
        {"file is not a database", SQLITE_NOTADB}, {"unable to open database file", SQLITE_CANTOPEN},
    };
    for (const auto& k : known)
        if (message.contains(QLatin1String(k.text), Qt::CaseInsensitive)) return k.code;
    return 0;
}

}  // namespace

QString engineErrorAdvice(int code, const QString& message) {
    if (code == SQLITE_READONLY_ROLLBACK)
        return QStringLiteral(
            "上一次保存没有完成，文件旁边留有日志文件（-journal），需要先撤回那次未完成的保存，"
            "但现在不能写入这个文件或它所在的文件夹。请不要删除日志文件；"
            "把程序和数据文件放到可以写入的文件夹后再打开。");
    // The engine notices at the next write that the file it opened no longer bears its name: a restore or
    // compaction of another copy of the program, or a file copied over it. Writing on would go into the
    // file that was put aside.
    if (code == SQLITE_READONLY_DBMOVED)
        return QStringLiteral("数据文件已被另一个窗口替换，请重新启动本程序。这次的修改没有保存。");
    switch (primaryCode(code, message)) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral(
                "数据文件正被另一个程序使用（可能是另一个打开的工资程序、备份软件或杀毒软件）。"
                "请关闭那个程序后再试。");
        case SQLITE_FULL:
            return QStringLiteral("磁盘已满，数据无法写入。请删除不需要的文件，腾出磁盘空间后再试。");
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return QStringLiteral(
                "数据文件或它所在的文件夹不能写入。请取消文件的“只读”属性，"
                "或把程序和 db.mdb 放到可以写入的文件夹后再试。");
        case SQLITE_IOERR:
            return QStringLiteral(
                "读写磁盘时出错，磁盘、U 盘或网络连接可能有问题。请检查磁盘后再试；"
                "如果反复出现，请把数据文件复制到别的磁盘，或从备份恢复。");
        case SQLITE_CORRUPT:
            return QStringLiteral("数据文件已损坏。请不要继续录入，用“恢复”从最近的备份恢复数据。");
        case SQLITE_NOTADB:
            return QStringLiteral("这不是本程序的数据文件，或者文件已严重损坏。请用“恢复”从备份恢复数据。");
        case SQLITE_CANTOPEN:
            return QStringLiteral(
                "无法打开数据文件：文件不存在、不能读取，或它所在的文件夹不能访问。"
                "请检查文件和文件夹后再试。");
        default:
            return {};
    }
}

QString explainEngineError(int code, const QString& message) {
    const QString advice = engineErrorAdvice(code, message);
    if (advice.isEmpty()) return message;
    return advice + QLatin1Char('\n') + engineDetail(message);
}

QString oneLine(const QStringList& checkRows) {
    QStringList findings;
    for (const QString& row : checkRows)
        for (const QString& line : row.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("***"))) findings << line.trimmed();
    const bool more = findings.size() > 3;
    findings = findings.mid(0, 3);
    return findings.join(QStringLiteral("; ")) + (more ? QStringLiteral("; ...") : QString());
}

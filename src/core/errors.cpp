/*
 * Words two messages: the refusal of a change whose data moved underneath, and the line carrying
 * an engine's text.
 */
#include "core/errors.h"

DbError changedElsewhere(const QString& what, const QStringList& names) {
    return DbError(QStringLiteral("以下%1已被其他窗口或其他电脑上的程序修改或删除：%2。"
                                  "这次的修改没有保存。请重新打开后再改。")
                       .arg(what, names.join(QStringLiteral("、"))));
}

QString engineDetail(const QString& message) {
    return QStringLiteral("详细信息：%1").arg(message);
}

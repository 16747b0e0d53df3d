#include "store/server/server_errors.h"

#include "core/errors.h"

namespace {

bool among(const QString& message, std::initializer_list<const char*> texts) {
    for (const char* t : texts)
        if (message.contains(QLatin1String(t), Qt::CaseInsensitive)) return true;
    return false;
}

QString advice(const QString& state, const QString& message, const QString& where) {
    if (isServerConnectionLost(state, message))
        return QStringLiteral(
                   "与%1的连接中断了，这次的操作没有完成。请检查网络和服务器；下一次操作时程序会重新连接。")
            .arg(where);
    // The server is starting, stopping or recovering: the client library reports it with no state of
    // its own at connect, so the words decide.
    if (state == QLatin1String("57P03") ||
        among(message, {"the database system is starting up", "the database system is shutting down",
                        "the database system is in recovery mode", "the database system is not yet accepting",
                        "the database system is not accepting connections"}))
        return QStringLiteral("%1正在启动或关闭，暂时不能连接。请稍等片刻再试。").arg(where);
    if (state.startsWith(QLatin1String("08")) ||
        (state.isEmpty() &&
         among(message, {"could not connect", "connection refused", "could not translate host",
                         "No such file or directory", "timeout expired", "Network is unreachable"})))
        return QStringLiteral(
                   "无法连接%1。请确认服务器已开机、数据库服务在运行、网络畅通，地址和端口没有写错，"
                   "然后再试；如果问题持续，请联系管理员。")
            .arg(where);
    if (state == QLatin1String("28P01") || state == QLatin1String("28000") ||
        among(message, {"password authentication failed", "no password supplied"}))
        return QStringLiteral("用户名或密码不对，服务器拒绝了连接。请检查后重新输入。");
    if (state == QLatin1String("3D000"))
        return QStringLiteral("%1不存在。请检查数据库名，或请管理员先建好这个数据库。").arg(where);
    if (state == QLatin1String("55P03") ||
        (state == QLatin1String("57014") && among(message, {"lock timeout"})))
        return QStringLiteral("数据正被另一位用户修改，等待超时，这次的操作没有完成。请稍等片刻再试。");
    if (state == QLatin1String("57014"))
        return QStringLiteral(
            "服务器取消了这条语句（执行时间过长或被管理员取消），这次的操作没有完成。请再试一次。");
    if (state == QLatin1String("42501") || state == QLatin1String("25006"))
        return QStringLiteral(
            "您连接服务器所用的用户没有进行这项操作的权限，数据没有改动。"
            "如需修改数据，请让管理员授予权限，或换一个用户连接。");
    if (state == QLatin1String("53100"))
        return QStringLiteral(
            "数据库服务器的磁盘已满，这次的操作没有保存。请让管理员清理服务器的磁盘空间后再试。");
    if (state.startsWith(QLatin1String("53")))
        return QStringLiteral(
            "数据库服务器资源不足（内存或连接数），这次的操作没有完成。请稍后再试，或联系管理员。");

    return {};
}

}  // namespace

bool isServerRetryable(const QString& state) {
    // serialization_failure, deadlock_detected
    return state == QLatin1String("40001") || state == QLatin1String("40P01");
}

bool isServerConnectionLost(const QString& state, const QString& message) {
    // 57P01/57P02: the server or an administrator ended the session; the rest is what the client library
    // says when the socket went away under a statement.
    return state == QLatin1String("57P01") || state == QLatin1String("57P02") ||
           state == QLatin1String("08006") || state == QLatin1String("08003") ||
           among(message, {"server closed the connection", "no connection to the server",
                           "connection to server was lost", "could not send data to server",
                           "could not receive data from server", "terminating connection"});
}

QString serverBusyMessage(const QString& message) {
    return QStringLiteral(
               "其他用户正在同时修改相同的数据，程序重试了几次仍未完成，这次的操作没有保存。请稍后再试。\n") +
           engineDetail(message);
}

QString explainServerError(const QString& state, const QString& message, const QString& where) {
    // The driver ends the server's text with the code in brackets on a line of its own, and the server
    // starts it with its severity; the detail line keeps the words between, on one line.
    QStringList lines = message.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty() && lines.last().trimmed() == QStringLiteral("(%1)").arg(state)) lines.removeLast();
    QString text = lines.join(QLatin1Char(' ')).simplified();
    for (const char* severity : {"FATAL: ", "ERROR: "})
        if (text.startsWith(QLatin1String(severity))) text = text.mid(int(qstrlen(severity)));
    const QString said = advice(state, text, where);
    if (said.isEmpty()) return text;
    return said + QLatin1Char('\n') + engineDetail(text);
}

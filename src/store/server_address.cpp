/*
 * Turns a PostgreSQL address typed as a URL into its user, host, port and database, and back into
 * a URL or a sentence for the screen. Parsing cuts the text at its separators first and decodes
 * percent-escapes afterwards, then lets query options override what stood before them. A password
 * anywhere in the address is refused.
 */
#include "store/server_address.h"

#include <QUrl>
#include <QUrlQuery>

bool ServerAddress::looksLikeUrl(const QString& text) {
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// On failure the result is empty and problem, if given, holds the reason; an empty reason means
// the text is no server URL at all, as opposed to a faulty one.
std::optional<ServerAddress> ServerAddress::fromUrl(const QString& text, QString* problem) {
    auto fail = [&](const QString& why) -> std::optional<ServerAddress> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    if (!looksLikeUrl(text)) return fail(QString());
    // QUrl keeps a percent-encoded socket folder in the host only in its encoded form, so the host is
    // taken apart by hand: scheme://[user@]host[:port]/dbname[?host=...&port=...]
    QString rest = text.mid(text.indexOf(QLatin1String("://")) + 3);
    QString query;
    // The query goes first, so that a slash in host=/tmp is not taken for the one before the
    // database name.
    if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    ServerAddress a;
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    QString authority = slash < 0 ? rest : rest.left(slash);
    a.database = slash < 0 ? QString() : QUrl::fromPercentEncoding(rest.mid(slash + 1).toUtf8());
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        // Tested before decoding: a colon written as %3A belongs to the user name and passes.
        if (userInfo.contains(QLatin1Char(':')))
            return fail(QStringLiteral("地址中不能写密码：密码在连接时输入，程序不会保存它"));
        a.user = QUrl::fromPercentEncoding(userInfo.toUtf8());
    }
    // host:port, where host may be [v6-address]
    QString portText;
    // An IPv6 address has colons of its own, so the port is looked for only after the bracket:
    // [::1]:5433 gives host ::1 and port 5433.
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        a.host = authority.mid(1, close - 1);
        if (authority.mid(close + 1).startsWith(QLatin1Char(':'))) portText = authority.mid(close + 2);
    } else if (const qsizetype colon = authority.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        a.host = QUrl::fromPercentEncoding(authority.left(colon).toUtf8());
        portText = authority.mid(colon + 1);
    } else {
        a.host = QUrl::fromPercentEncoding(authority.toUtf8());
    }
    const QUrlQuery options(query);
    if (options.hasQueryItem(QStringLiteral("host")))
        a.host = options.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (options.hasQueryItem(QStringLiteral("port")))
        portText = options.queryItemValue(QStringLiteral("port"));
    if (options.hasQueryItem(QStringLiteral("user")))
        a.user = options.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
    if (options.hasQueryItem(QStringLiteral("password")))
        return fail(QStringLiteral("地址中不能写密码：密码在连接时输入，程序不会保存它"));
    // With no port given, the field keeps the value it was constructed with.
    if (!portText.isEmpty()) {
        bool ok = false;
        a.port = portText.toInt(&ok);
        if (!ok || a.port <= 0 || a.port > 65535)
            return fail(QStringLiteral("端口 %1 不是有效的端口号").arg(portText));
    }
    if (a.host.isEmpty()) a.host = QStringLiteral("localhost");
    if (a.database.isEmpty()) return fail(QStringLiteral("地址中缺少数据库名（…/数据库名）"));
    return a;
}

QString ServerAddress::url() const {
    QString hostPart = host;
    // A socket folder's slashes must be escaped, or fromUrl would end the host at the first: /tmp
    // becomes %2Ftmp.
    if (host.startsWith(QLatin1Char('/')))
        hostPart = QString::fromLatin1(QUrl::toPercentEncoding(host));
    else if (host.contains(QLatin1Char(':')))
        hostPart = QLatin1Char('[') + host + QLatin1Char(']');
    QString out = QStringLiteral("postgresql://");
    if (!user.isEmpty()) out += QString::fromLatin1(QUrl::toPercentEncoding(user)) + QLatin1Char('@');
    out +=
        hostPart + QStringLiteral(":%1/").arg(port) + QString::fromLatin1(QUrl::toPercentEncoding(database));
    return out;
}

QString ServerAddress::describe() const {
    const QString where = host.startsWith(QLatin1Char('/')) ? QStringLiteral("本机") : host;
    return QStringLiteral("服务器 %1:%2 上的数据库 %3").arg(where).arg(port).arg(database);
}

#pragma once

#include <QString>

#include <optional>

// Where a payroll on a database server lives. The password is never part of it: it is asked at connect
// and kept in memory only.
struct ServerAddress {
    QString host;  // a name, an address, or the folder of a local socket (starts with '/')
    int port = 5432;
    QString database;
    QString user;

    // postgresql://user@host:port/dbname; a socket folder is written percent-encoded.
    QString url() const;
    // What the status bar and the messages name: "服务器 host:port 上的数据库 dbname".
    QString describe() const;

    // Reads postgresql://user@host:port/dbname (also postgres://, and ?host=/socket/folder). nullopt when
    // text is no server address, so the caller treats it as a file path. A password in the text is
    // refused rather than kept: it would end up in the settings and in the process list.
    static std::optional<ServerAddress> fromUrl(const QString& text, QString* problem = nullptr);
    static bool looksLikeUrl(const QString& text);

    bool operator==(const ServerAddress&) const = default;
};

/*
 * Turns the user's text into a Location, and a Location back into text or into its engine, by the
 * kind held in where_.
 */
#include "store/location.h"

#include <QFileInfo>

#include "store/file/file_engine.h"
#include "store/server/server_engine.h"

std::optional<Location> Location::read(const QString& text, QString* problem) {
    if (ServerAddress::looksLikeUrl(text)) {
        QString why;
        if (std::optional<ServerAddress> server = ServerAddress::fromUrl(text, &why)) return Location(*server);
        // Text that looks like a URL is never retried as a path, so a mistyped server address
        // cannot become a file name.
        if (problem) *problem = why;
        return std::nullopt;
    }
    return Location(QFileInfo(text).absoluteFilePath());
}

QString Location::text() const {
    if (const auto* server = std::get_if<ServerAddress>(&where_)) return server->url();
    return std::get<QString>(where_);
}

std::unique_ptr<Engine> Location::engine(QString password) const {
    if (const auto* server = std::get_if<ServerAddress>(&where_))
        return std::make_unique<ServerEngine>(*server, std::move(password));
    return std::make_unique<FileEngine>(std::get<QString>(where_));
}

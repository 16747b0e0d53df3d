#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <variant>

#include "store/server_address.h"

class Engine;

// Where the payroll lives: the absolute path of a file, or the address of a database on a server. The
// text the user gave is read once, here; from then on the program holds the kind it was read as, and
// the engine for it is chosen once, when the connection is made.
class Location {
public:
    // A payroll file; the path is absolute (the program folder plus a file name, or one the user chose).
    Location(QString absoluteFilePath) : where_(std::move(absoluteFilePath)) {}  // NOLINT: a path is a place
    Location(ServerAddress server) : where_(std::move(server)) {}                // NOLINT

    // Reads what the user gave (--database, the saved connection setting): a server address, or a file
    // path made absolute. nullopt, with *problem saying why, for text that names a server but cannot be
    // used as an address.
    static std::optional<Location> read(const QString& text, QString* problem = nullptr);

    // The server's address; nullptr for a file.
    const ServerAddress* server() const { return std::get_if<ServerAddress>(&where_); }

    // The text that names this place again: the path, or the server's address.
    QString text() const;

    // The engine for this place, not connected yet. The password is kept in memory only.
    std::unique_ptr<Engine> engine(QString password = {}) const;

    bool operator==(const Location&) const = default;

private:
    std::variant<QString, ServerAddress> where_;
};

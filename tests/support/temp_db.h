#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class Database;

// A fresh database file in a temporary folder, created with the schema.
class TempDb {
public:
    TempDb();
    ~TempDb();
    QString path() const;
    Database& db() { return *db_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
};

#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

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

// Puts the question service into scripted mode for the life of the object. check() reports boxes that
// came without a queued answer and answers left unused; call it at the end of each test (QVERIFY2).
class ScriptedPrompts {
public:
    ScriptedPrompts();
    ~ScriptedPrompts();
    // Empty when every box had its answer and every answer was used.
    QString problems() const;
};

// Installs the application setup once (title, translations, fonts), as main() does.
void setupTestApplication();

#include "support/temp_db.h"

#include "store/database.h"

TempDb::TempDb() : db_(std::make_unique<Database>(dir_.filePath(QStringLiteral("db.mdb")))) { db_->open(); }
TempDb::~TempDb() = default;
QString TempDb::path() const { return dir_.filePath(QStringLiteral("db.mdb")); }

#include "support/test_support.h"

#include <QApplication>

#include "ui/app_setup.h"
#include "ui/prompts.h"
#include "store/database.h"

TempDb::TempDb() : db_(std::make_unique<Database>(dir_.filePath(QStringLiteral("db.mdb")))) { db_->open(); }
TempDb::~TempDb() = default;
QString TempDb::path() const { return dir_.filePath(QStringLiteral("db.mdb")); }

ScriptedPrompts::ScriptedPrompts() {
    Prompts::reset();
    Prompts::setScripted(true);
}

ScriptedPrompts::~ScriptedPrompts() {
    Prompts::reset();
    Prompts::setScripted(false);
}

QString ScriptedPrompts::problems() const {
    QStringList all = Prompts::problems();
    if (Prompts::pending() > 0) all << QStringLiteral("%1 queued answer(s) never used").arg(Prompts::pending());
    return all.join(QLatin1Char('\n'));
}

void setupTestApplication() {
    static bool done = false;
    if (done || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    setupApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    done = true;
}

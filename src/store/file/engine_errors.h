#pragma once

#include <QString>
#include <QStringList>

#include "core/errors.h"

// What the bookkeeper reads when the database engine refuses something: one sentence that says what is
// wrong and what to do, then the engine's own words on a detail line for whoever helps him. code is the
// engine's result code (extended codes are fine; 0 when unknown), message the engine's text.
QString explainEngineError(int code, const QString& message);

// The advice sentence alone, empty when the code and the text name no case the bookkeeper can act on.
QString engineErrorAdvice(int code, const QString& message);

// The first few findings of the engine's page check, on one line for the detail line: the check can
// list thousands.
QString oneLine(const QStringList& checkRows);

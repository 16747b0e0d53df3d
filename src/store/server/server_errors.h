#pragma once

#include <QString>

// What the bookkeeper reads when the database server refuses something or cannot be reached: one
// sentence that says what happened and what to do, then the server's own words on a detail line.
// state is the five-character SQLSTATE the server sent (empty when the client library failed before
// the server answered), message the server's or the library's text, where the server it was asked.
QString explainServerError(const QString& state, const QString& message, const QString& where);

// Errors after which the same transaction, run again from the start, may well succeed.
bool isServerRetryable(const QString& state);

// True when the error means the connection itself is gone, not just the statement.
bool isServerConnectionLost(const QString& state, const QString& message);

// Said when a transaction still met other writers after every retry.
QString serverBusyMessage(const QString& message);

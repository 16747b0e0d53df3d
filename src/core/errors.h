#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// A statement the engine refused, or data that is no payroll this program can use. The text is what
// the user sees in the error box.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, QString state = {})
        : std::runtime_error(message.toStdString()), state_(std::move(state)) {}
    QString message() const { return QString::fromStdString(what()); }
    // The server's SQLSTATE when a server refused the statement; empty otherwise.
    const QString& state() const { return state_; }
    // The server asked for a password, or refused the one given.
    bool isPasswordRefusal() const {
        return state_ == QLatin1String("28P01") || state_ == QLatin1String("28000");
    }

private:
    QString state_;
};

// What the user typed cannot be taken (a number box that holds no number). It is no fault of the data:
// the command ends with the message, and nothing was written.
class InputError : public std::runtime_error {
public:
    explicit InputError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The refusal when another window or another program changed or deleted what the user is about to change
// after it was shown to him: what (员工, 工种, 奖罚记录) and the names as he saw them. The caller writes
// nothing.
DbError changedElsewhere(const QString& what, const QStringList& names);

// The detail line that carries a database engine's own text under a sentence of ours, for whoever helps
// the user.
QString engineDetail(const QString& message);

#include "ui/command.h"

#include <exception>

#include "core/errors.h"
#include "ui/prompts.h"

bool runCommand(QWidget* parent, const std::function<void()>& body) {
    QString message;
    try {
        body();
        return true;
    } catch (const DbError& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    // The busy cursor and the progress bar were put back while the exception unwound.
    Prompts::error(parent, message);
    return false;
}

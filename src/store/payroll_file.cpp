#include "store/payroll_file.h"

#include "store/database.h"

PayrollFile::PayrollFile(const QString& path, QObject* parent)
    : QObject(parent), db_(std::make_unique<Database>(path)) {}

PayrollFile::~PayrollFile() = default;

const QString& PayrollFile::path() const {
    return db_->path();
}

void PayrollFile::open() {
    db_->open();
    emit fileReplaced();
}

void PayrollFile::withFileClosed(const std::function<void()>& work) {
    db_->pause();
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    // Open again in every case: the pages must never be left on a closed file.
    // A file that cannot be opened again is reported by resume() itself; the pages then keep what they
    // show, since reloading them would only repeat the same error.
    db_->resume();
    emit fileReplaced();
    if (failure) std::rethrow_exception(failure);
}

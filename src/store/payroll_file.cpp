#include "store/payroll_file.h"

#include "store/database.h"
#include "store/file/file_health_check.h"

PayrollFile::PayrollFile(const Location& location, QObject* parent)
    : QObject(parent), db_(std::make_unique<Database>(location)), healthCheck_(new FileHealthCheck(this)) {
    connect(healthCheck_, &FileHealthCheck::damageFound, this, &PayrollFile::damageFound);
    db_->setChangeListener([this](const Changes& change) {
        if (change.roster) emit rosterChanged(*change.roster);
        if (change.records) emit recordsChanged(*change.records);
        if (change.priceList) emit priceListChanged();
    });
}

PayrollFile::~PayrollFile() {
    // The check's thread lets go of the file before the connection closes.
    healthCheck_->stop();
}

QString PayrollFile::path() const {
    return db_->path();
}

QString PayrollFile::writeWarning() const {
    return db_->isOpen() ? db_->writeWarning() : QString();
}

void PayrollFile::open() {
    db_->open();
    startCheck();
    emit fileReplaced();
}

void PayrollFile::withFileClosed(const std::function<bool()>& work) {
    // The check reads the file without locks: it must be done with it before the file is copied or
    // replaced, and it checks the file again once it is open.
    healthCheck_->stop();
    db_->pause();
    std::exception_ptr failure;
    bool replaced = false;
    try {
        replaced = work();
    } catch (...) {
        failure = std::current_exception();
    }
    // Open again in every case: the pages must never be left on a closed file.
    // A file that cannot be opened again is reported by resume() itself; the pages then keep what they
    // show, since reloading them would only repeat the same error.
    db_->resume();
    startCheck();
    if (replaced) emit fileReplaced();
    if (failure) std::rethrow_exception(failure);
}

void PayrollFile::startCheck() {
    // A server checks its own storage; the background read is for the embedded file.
    if (const QString file = db_->engine().fileToCheck(); !file.isEmpty()) healthCheck_->start(file, checkDelayMs_);
}

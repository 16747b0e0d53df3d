#pragma once

#include <QDate>
#include <QList>

#include <optional>

// What a committed write changed, so that each page reloads only when the change touches what it shows.

// ids sorted ascending, each once, as the changes hold them.
QList<int> ascendingIds(QList<int> ids);

// Workers or job types were added, changed or deleted.
struct RosterChange {
    QList<int> workers;     // the workers added, renamed, moved or deleted, ascending
    bool jobTypes = false;  // job types were added, renamed or deleted

    void merge(const RosterChange& other);
    bool operator==(const RosterChange&) const = default;
};

// Saved days or reward/penalty records changed.
struct RecordsChange {
    QList<int> workers;  // whose rows changed, ascending
    // The first and last date the changed rows lie on. A stored date that is no date leaves them invalid:
    // the change then touches every period.
    QDate first, last;

    // The rows of these workers on one date as stored (yyyy-mm-dd).
    static RecordsChange of(const QList<int>& workers, const QString& storedDate);
    void merge(const RecordsChange& other);
    // Whether the change reaches into the period first..last, both included.
    bool touches(const QDate& from, const QDate& to) const;
    bool operator==(const RecordsChange&) const = default;
};

// What one transaction changed, gathered while it runs and handed on once it commits.
struct Changes {
    std::optional<RosterChange> roster;
    std::optional<RecordsChange> records;
    bool priceList = false;  // the price list's items or prices

    void merge(const Changes& other);
    bool isEmpty() const { return !roster && !records && !priceList; }
};

/*
 * Folds the changes noted during one transaction into a single description: Database::note()
 * merges each one into the pending Changes, and the listener gets the sum after the commit.
 */
#include "store/changes.h"

#include <algorithm>

namespace {

void mergeIds(QList<int>& into, const QList<int>& more) {
    into = ascendingIds(into + more);
}

template <typename T>
void mergeOptional(std::optional<T>& into, const std::optional<T>& more) {
    if (!more) return;
    if (into)
        into->merge(*more);
    else
        into = more;
}

}  // namespace

QList<int> ascendingIds(QList<int> ids) {
    std::sort(ids.begin(), ids.end());
    // std::unique drops only neighbouring repeats, so the sort has to come first: {7, 3, 7}
    // becomes {3, 7, 7}, then {3, 7}.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

void RosterChange::merge(const RosterChange& other) {
    mergeIds(workers, other.workers);
    jobTypes = jobTypes || other.jobTypes;
}

RecordsChange RecordsChange::of(const QList<int>& workers, const QString& storedDate) {
    const QDate date = QDate::fromString(storedDate, Qt::ISODate);
    return {ascendingIds(workers), date, date};
}

void RecordsChange::merge(const RecordsChange& other) {
    mergeIds(workers, other.workers);
    // One date that cannot be read makes the whole range unknown.
    if (!first.isValid() || !other.first.isValid()) {
        // A RecordsChange without dates therefore absorbs any dated one merged with it.
        first = last = QDate();
        return;
    }
    first = std::min(first, other.first);
    last = std::max(last, other.last);
}

bool RecordsChange::touches(const QDate& from, const QDate& to) const {
    if (!first.isValid() || !last.isValid()) return true;
    // A change on 3 to 5 May touches a period starting on 5 May, but not one starting on 6 May.
    return first <= to && last >= from;
}

void Changes::merge(const Changes& other) {
    mergeOptional(roster, other.roster);
    mergeOptional(records, other.records);
    priceList = priceList || other.priceList;
}

#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include "settle/settlement.h"

class Database;

// What the pay slips are made of: the settlement list exactly as the page shows it, and per worker his
// job type and his lines of the period.
namespace settle {

// The settlement list as shown: its column captions (the row number left out) and each worker's texts
// in those columns. A column the list gains shows up on the slips without a change here.
struct PaySlipRequest {
    QDate first, last;
    QStringList columns;
    QVector<int> workerIds;
    QVector<QStringList> cells;  // one per worker, in the order of columns
};

// The request for a whole settlement as its list shows it: 借支 is hidden there in a period without
// advances, and so left out here.
PaySlipRequest paySlipRequestOf(const Settlement& settlement, const QDate& first, const QDate& last);

// Every worker's job-type name; a worker without one, or whose job type is gone, is not in it.
QHash<int, QString> loadJobTypeNames(Database& db);

}  // namespace settle

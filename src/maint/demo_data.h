#pragma once

#include <QDate>
#include <QString>

class Database;

// Demo data: job types, workers (some unclassified), day sheets that use every billing method, rewards
// and penalties. The same seed gives the same data.
struct DemoSize {
    int workers = 0;  // 0: 30 to 60
    int years = 0;    // 0: the last three months
    quint32 seed = 20111;
    QDate end;  // the last day; invalid: today
    bool workLines = true;  // some workers' days as work lines of the price list
};

// Writes the demo into an open database that holds no worker yet, in one transaction, and returns a
// line that says what it wrote. Throws DbError.
QString writeDemoData(Database& db, const DemoSize& size);

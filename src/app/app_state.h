#pragma once

#include <QPersistentModelIndex>
#include <QString>
#include <QVector>

// State of the main window that several pages share.
struct AppState {
    // The loaded day of the daily entry page, yyyy-mm-dd.
    QString EdDate;
    // The worker list loaded last (the day sheet or the settlement list): count and ids in list order.
    int WorkerNum = 0;
    QVector<int> WorkerId;
    // The row under the most recent mouse press in the staff list, the day list or the settlement list.
    // A persistent index goes invalid by itself when its list is cleared, so a reload forgets it.
    QPersistentModelIndex EditItem;
};

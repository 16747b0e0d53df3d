#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include "core/amount.h"

class Database;

// An item's price from a day on.
struct PriceRate {
    QDate from;
    double price = 0;
    bool operator==(const PriceRate&) const = default;
};

// One item of the price list (工价表): an operation or a product the bookkeeper types by its number.
struct PriceItem {
    int pid = 0;  // 0: added in the dialog, not yet written
    QString code;  // 编号
    QString name;  // 工序 / 品名
    int classId = 0;  // the job type it belongs to; 0: any
    bool retired = false;
    QVector<PriceRate> rates;  // by date, earliest first

    // The price on a day: the latest rate from on or before it; nothing before the first.
    Amount priceOn(const QDate& day) const;
    bool operator==(const PriceItem&) const = default;
};

// The price list as the file holds it, in the order the items were added.
class PriceList {
public:
    static PriceList load(Database& db);

    const QVector<PriceItem>& items() const { return items_; }
    bool isEmpty() const { return items_.isEmpty(); }
    const PriceItem* find(int pid) const;
    // What a typed text picks for entry: an item of that number (zeros in front do not count), else the
    // first whose number or name begins with it. Retired items are passed over. Null when nothing fits or nothing was typed.
    const PriceItem* pick(const QString& typed) const;
    // "编号 名称", or the number alone when the item is gone.
    QString caption(int pid) const;

private:
    QVector<PriceItem> items_;
};

// The dialog's list as it stands when OK is pressed, checked before anything is written.
struct PriceListFault {
    enum Kind { None, EmptyName, RepeatedName, EmptyCode, RepeatedCode, BadPrice, NoDate };
    Kind kind = None;
    int row = -1;
    QString message() const;
};

// One row of the dialog: an item with the price typed for it and the day the price holds from.
struct PriceListRow {
    PriceItem item;      // as edited; rates as loaded
    QString priceText;   // 单价 as typed
    QDate from;          // 起始日期 of that price
};

PriceListFault checkPriceList(const QVector<PriceListRow>& rows);

// Writes the dialog's list in one transaction, all or nothing: new items with their first price, and
// each stored item's number, name, job type and retirement; a price that differs from the one the item
// has on `from` starts on that day (replacing a price set for the same day), so every earlier day keeps
// its price. removed: items taken out of the list; one that any work line names is refused (it can be
// retired instead). An item changed by another writer since `shown` was loaded stops the save. Throws
// DbError, or InputError for a fault of the list.
void savePriceList(Database& db, const QVector<PriceListRow>& rows, const QVector<int>& removed,
                   const PriceList& shown);

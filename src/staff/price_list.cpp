/*
 * Reads the list of priced items from two tables, answers lookups on it, and checks and writes
 * back an edited copy. A loaded list is a snapshot: edited rows are built on it, and savePriceList
 * gets it again as the state the user saw. Saving first runs checkPriceList, then, inside one
 * transaction, compares a fresh load with that snapshot, removes items, and writes items and
 * prices. The change log entries are gathered on the way and written last.
 */
#include "staff/price_list.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

#include "core/texts.h"
#include "store/change_log.h"
#include "store/database.h"

// Relies on rates being sorted by day, because the walk stops at the first rate that starts later.
// With 5 from 1 March and 6 from 1 April, 31 March gives 5, 1 April gives 6, and a day in February
// gives an empty Amount.
Amount PriceItem::priceOn(const QDate& day) const {
    Amount found;
    for (const PriceRate& r : rates) {
        if (r.from > day) break;
        found = r.price;
    }
    return found;
}

PriceList PriceList::load(Database& db) {
    PriceList list;
    // The position of each pid in items_. Positions stay right while items_ grows, where pointers
    // might not.
    QHash<int, int> at;
    {
        Query q = db.query(
            QStringLiteral("SELECT pid, code, name, class_id, retired FROM price_item ORDER BY rowid"));
        while (q.next()) {
            at.insert(q.integer(0), int(list.items_.size()));
            list.items_.push_back({q.integer(0), q.text(1), q.text(2), q.integer(3), q.integer(4) != 0, {}});
        }
    }
    // The sort by from_day builds each item's rates in the order priceOn needs.
    Query q = db.query(QStringLiteral("SELECT pid, from_day, price FROM price_rate ORDER BY pid, from_day"));
    while (q.next()) {
        const auto k = at.constFind(q.integer(0));
        if (k == at.constEnd()) continue;
        list.items_[*k].rates.push_back({texts::fromEdDate(q.value(1).toString().left(10)), q.number(2)});
    }
    return list;
}

// The pointer leads into items_, so it is good only while this list lives and is not assigned
// anew.
const PriceItem* PriceList::find(int pid) const {
    for (const PriceItem& item : items_)
        if (item.pid == pid) return &item;
    return nullptr;
}

// The passes run from the strictest match to the loosest, and within a pass the earliest added
// item wins. With items 50 and 05, typing 5 gives 05 by its number; without 05 it gives 50 by its
// beginning.
const PriceItem* PriceList::pick(const QString& typed) const {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return nullptr;
    for (const PriceItem& item : items_)
        if (!item.retired && item.code == text) return &item;
    // "5" is item 05: the zeros in front are no part of the number typed.
    bool typedNumber = false;
    const qlonglong number = text.toLongLong(&typedNumber);
    if (typedNumber)
        for (const PriceItem& item : items_) {
            bool isNumber = false;
            // toLongLong gives 0 for a code that is no number, so without isNumber a typed 0 would
            // match a code like A1.
            if (!item.retired && item.code.toLongLong(&isNumber) == number && isNumber) return &item;
        }
    for (const PriceItem& item : items_)
        if (!item.retired && item.code.startsWith(text, Qt::CaseInsensitive)) return &item;
    for (const PriceItem& item : items_)
        if (!item.retired && item.name.startsWith(text, Qt::CaseInsensitive)) return &item;
    return nullptr;
}

// Retired items are found too, so they keep their caption; an unknown pid 12 reads #12.
QString PriceList::caption(int pid) const {
    const PriceItem* item = find(pid);
    return item ? item->code + QLatin1Char(' ') + item->name : QStringLiteral("#%1").arg(pid);
}

QString PriceListFault::message() const {
    switch (kind) {
        case EmptyName:
            return QStringLiteral("名称不能为空");
        case RepeatedName:
            return QStringLiteral("名称重复");
        case EmptyCode:
            return QStringLiteral("编号不能为空");
        case RepeatedCode:
            return QStringLiteral("编号重复");
        case BadPrice:
            return QStringLiteral("单价必须是不小于0的数字");
        case NoDate:
            return QStringLiteral("请填写单价的起始日期");
        case None:
            break;
    }
    return {};
}

// Stops at the first fault, going down the rows, and compares each row only with those above it,
// so a repeat is reported on the lower of the two. Codes are compared as text: 05 and 5 are two
// codes here.
PriceListFault checkPriceList(const QVector<PriceListRow>& rows) {
    for (int i = 0; i < rows.size(); ++i) {
        const PriceItem& item = rows[i].item;
        if (item.code.trimmed().isEmpty()) return {PriceListFault::EmptyCode, i};
        if (item.name.trimmed().isEmpty()) return {PriceListFault::EmptyName, i};
        for (int j = 0; j < i; ++j) {
            if (rows[j].item.code.trimmed() == item.code.trimmed()) return {PriceListFault::RepeatedCode, i};
            if (rows[j].item.name.trimmed() == item.name.trimmed()) return {PriceListFault::RepeatedName, i};
        }
        try {
            const Amount price = parseAmount(rows[i].priceText.trimmed());
            // A new item needs its first price; a stored one may keep the prices it has.
            if ((!price && item.pid == 0) || (price && *price < 0)) return {PriceListFault::BadPrice, i};
        } catch (const AmountError&) {
            return {PriceListFault::BadPrice, i};
        }
        // The day is required even when the price is blank or unchanged.
        if (!rows[i].from.isValid()) return {PriceListFault::NoDate, i};
    }
    return {};
}

void savePriceList(Database& db, const QVector<PriceListRow>& rows, const QVector<int>& removed,
                   const PriceList& shown) {
    if (const PriceListFault fault = checkPriceList(rows); fault.kind != PriceListFault::None)
        throw InputError(QStringLiteral("第%1行：%2").arg(fault.row + 1).arg(fault.message()));
    db.transaction([&] {
        // Loaded inside the transaction, so the comparison is with the state the writes below
        // change.
        const PriceList now = PriceList::load(db);
        QStringList changed;
        // Equality takes in the rates, so a price added elsewhere also stops the save. Passing
        // this check is what lets the code below use shown.find without a null test.
        auto check = [&](int pid) {
            const PriceItem* was = shown.find(pid);
            const PriceItem* is = now.find(pid);
            if (!was || !is || !(*was == *is)) changed << (was ? was->name : QString::number(pid));
        };
        for (const PriceListRow& r : rows)
            if (r.item.pid) check(r.item.pid);
        for (int pid : removed) check(pid);
        if (!changed.isEmpty()) throw changedElsewhere(QStringLiteral("工价"), changed);

        QVector<changelog::Entry> logged;
        auto log = [&logged](const QString& field, const QString& was, const QString& is) {
            logged.push_back({changelog::kind::priceList, 0, QDate(), field, was, is});
        };
        auto itemText = [](const QString& code, const QString& name, bool retired) {
            return code + QLatin1Char(' ') + name + (retired ? QStringLiteral("（停用）") : QString());
        };
        // All refused names are gathered before the throw, which also undoes the removals already
        // made.
        QStringList inUse;
        for (int pid : removed) {
            if (db.scalar(QStringLiteral("SELECT count(*) FROM work_line WHERE pid = ?"), {pid}).toInt() > 0) {
                inUse << shown.find(pid)->name;
                continue;
            }
            // The rates must go too: when the highest pid is removed, it is given out again below,
            // and the new item would inherit them.
            db.exec(QStringLiteral("DELETE FROM price_rate WHERE pid = ?"), {pid});
            db.exec(QStringLiteral("DELETE FROM price_item WHERE pid = ?"), {pid});
            const PriceItem* was = shown.find(pid);
            log(QStringLiteral("删除工序"), itemText(was->code, was->name, was->retired), QString());
        }
        if (!inUse.isEmpty())
            throw DbError(QStringLiteral("%1 已用在员工的工序明细中，不能删除；可以把它设为停用。")
                              .arg(inUse.join(QStringLiteral("、"))));

        // Taken after the removals. An empty table gives 0, so the first item gets pid 1.
        int next = db.scalar(QStringLiteral("SELECT coalesce(max(pid), 0) FROM price_item")).toInt();
        for (const PriceListRow& r : rows) {
            const PriceItem& item = r.item;
            int pid = item.pid;
            if (pid == 0) {
                pid = ++next;
                db.exec(QStringLiteral(
                            "INSERT INTO price_item (pid, code, name, class_id, retired) VALUES (?, ?, ?, ?, ?)"),
                        {pid, item.code.trimmed(), item.name.trimmed(), item.classId, int(item.retired)});
                log(QStringLiteral("新增工序"), QString(), itemText(item.code.trimmed(), item.name.trimmed(), item.retired));
            } else {
                const PriceItem* was = shown.find(pid);
                if (was->code != item.code.trimmed() || was->name != item.name.trimmed() ||
                    was->classId != item.classId || was->retired != item.retired) {
                    db.exec(QStringLiteral(
                                "UPDATE price_item SET code = ?, name = ?, class_id = ?, retired = ? WHERE pid = ?"),
                            {item.code.trimmed(), item.name.trimmed(), item.classId, int(item.retired), pid});
                    log(QStringLiteral("工序"), itemText(was->code, was->name, was->retired),
                        itemText(item.code.trimmed(), item.name.trimmed(), item.retired));
                }
            }
            const Amount price = parseAmount(r.priceText.trimmed());
            if (!price) continue;
            // Compared with the price in force on that day, not with one starting on it: with 5
            // from 1 March, entering 5 from 1 April writes nothing, while 6 from 1 April adds a
            // rate.
            if (item.pid != 0 && item.priceOn(r.from) == price) continue;
            const QString from = texts::edDate(r.from);
            db.exec(QStringLiteral("DELETE FROM price_rate WHERE pid = ? AND from_day = ?"), {pid, from});
            db.exec(QStringLiteral("INSERT INTO price_rate (pid, from_day, price) VALUES (?, ?, ?)"),
                    {pid, from, *price});
            log(QStringLiteral("%1 单价（%2起）").arg(item.name.trimmed(), texts::shortDate(r.from)),
                item.pid != 0 ? changelog::valueText(item.priceOn(r.from)) : QString(),
                changelog::valueText(price));
        }
        changelog::write(db, logged);
        db.note(Changes{std::nullopt, std::nullopt, true});
    });
}

#include "daily/day_sheet.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "store/database.h"
#include "store/dialect.h"
#include "store/texts.h"

namespace {

// A number column as the sheet holds it: empty for null, else the general number form.
QString numberText(const Query& q, int column) {
    return q.isNull(column) ? QString() : texts::generalNumber(q.number(column));
}

bool blankOrZero(const QString& text) {
    return text.isEmpty() || text == QLatin1String("0");
}

// Bound text must never be a null QString: Qt would store NULL instead of an empty method.
QString notNull(const QString& text) {
    return text.isNull() ? QString(QLatin1String("")) : text;
}

}  // namespace

DaySheet::DaySheet(Database& db) : db_(db) {}

int DaySheet::workerNum() const {
    return int(workerIds_.size());
}
int DaySheet::workerId(int k) const {
    return workerIds_.value(k);
}

void DaySheet::resize(int n) {
    for (QStringList* list : {&WorkerName, &WorkerClass, &DayUnt, &DaySalaryUnt, &DayWorkNum, &DaySalaryDay,
                              &LastUnt, &LastSalaryUnt}) {
        list->clear();
        list->reserve(n);
        for (int i = 0; i < n; ++i) list->append(QString());
    }
}

void DaySheet::loadDay(const QDateTime& picker) {
    const QDate day = picker.date();
    edDate_ = texts::edDate(day);
    DayOrd = texts::ord(day);
    LoadedDate = picker;
    DayModified = false;

    QVector<int> ids;
    QStringList names, classes;
    QVector<int> classIds;
    {
        Query q = db_.query(
            QStringLiteral("SELECT worker.id, name_worker, class_name, class_id FROM worker"
                           " LEFT JOIN worker_class ON worker.class_worker = worker_class.class_id"
                           " WHERE worker.id NOT IN (SELECT id FROM worker_left) ORDER BY worker.rowid"));
        while (q.next()) {
            ids.push_back(q.integer(0));
            names << q.text(1);
            classes << q.text(2);
            // A job type that no longer exists leaves the worker unclassified.
            classIds.push_back(q.isNull(3) ? 0 : q.integer(3));
        }
    }
    workerIds_ = ids;
    classIds_ = classIds;
    resize(int(ids.size()));
    WorkerName = names;
    WorkerClass = classes;

    // Worker ids are unique, so the first entry with an id is the only one.
    QHash<int, int> entryOf;
    entryOf.reserve(ids.size());
    for (int k = int(ids.size()) - 1; k >= 0; --k) entryOf.insert(ids[k], k);

    {
        Query q = db_.query(
            QStringLiteral(
                "SELECT id, unt, salary_unt, worknum, salary_day FROM salary WHERE day = ? ORDER BY rowid"),
            {edDate_});
        while (q.next()) {
            const auto k = entryOf.constFind(q.integer(0));
            if (k == entryOf.constEnd()) continue;
            DayUnt[*k] = q.text(1);
            DaySalaryUnt[*k] = numberText(q, 2);
            DayWorkNum[*k] = numberText(q, 3);
            DaySalaryDay[*k] = numberText(q, 4);
        }
    }

    // Each worker's latest day, found through the per-worker index one worker at a time: reading the
    // whole salary table in day order would cost about a second on ten years of data. ord is the same
    // date as day, so the latest day is the latest ord; the index on day serves the settlement too, and
    // a second per-worker index would double what every save writes.
    {
        Query q = db_.query(QStringLiteral(
            "SELECT s.id, s.unt, s.salary_unt FROM worker w"
            " JOIN salary s ON s.rowid = (SELECT rowid FROM salary WHERE id = w.id ORDER BY day DESC LIMIT 1)"
            " ORDER BY w.rowid"));
        while (q.next()) {
            const auto k = entryOf.constFind(q.integer(0));
            if (k == entryOf.constEnd()) continue;
            LastUnt[*k] = q.text(1);
            LastSalaryUnt[*k] = numberText(q, 2);
        }
    }

    UntList = QStringList{kFixedMonthly};
    {
        Query q = db_.query(db_.dialect().methodList());
        bool emptySeen = false;
        while (q.next()) {
            const QString unt = q.text(0);
            if (unt == kFixedMonthly) continue;
            // A null method and an empty one read the same; the box needs one empty choice at most.
            if (unt.isEmpty()) {
                if (emptySeen) continue;
                emptySeen = true;
            }
            UntList << unt;
        }
    }
}

WageTexts DaySheet::shown(int k) const {
    WageTexts t;
    t.unt = !DayUnt[k].isEmpty() ? DayUnt[k] : LastUnt[k];
    if (!blankOrZero(DaySalaryUnt[k]))
        t.salaryUnt = DaySalaryUnt[k];
    else if (!blankOrZero(LastSalaryUnt[k]))
        t.salaryUnt = LastSalaryUnt[k];
    if (!blankOrZero(DayWorkNum[k])) t.workNum = DayWorkNum[k];
    if (!blankOrZero(DaySalaryDay[k])) t.salaryDay = DaySalaryDay[k];
    return t;
}

WageTexts DaySheet::dayTexts(int k) const {
    return {DayUnt[k], DaySalaryUnt[k], DayWorkNum[k], DaySalaryDay[k]};
}

QVector<int> DaySheet::entriesOf(const WorkerNode& node) const {
    QVector<int> out;
    for (int k = 0; k < workerNum(); ++k)
        if (node.holds(classIds_.value(k))) out.push_back(k);
    return out;
}

bool DaySheet::commit(int k, const WageTexts& cells, const WageTexts& typed) {
    const bool changed = !(cells == typed);
    if (changed) {
        DayUnt[k] = typed.unt;
        DaySalaryUnt[k] = typed.salaryUnt;
        DayWorkNum[k] = typed.workNum;
        DaySalaryDay[k] = typed.salaryDay;
        DayModified = true;
    }
    if (!typed.unt.isEmpty() && !UntList.contains(typed.unt)) UntList << typed.unt;
    return changed;
}

bool DaySheet::save() {
    if (!DayModified) return false;
    struct Row {
        int ord = 0;
        QString unt;
        double salaryUnt = 0, workNum = 0, salaryDay = 0;
    };
    // Every number is read before the day is touched, so a text that is no number changes nothing.
    QHash<int, Row> wanted;
    QVector<int> order;
    for (int k = 0; k < workerNum(); ++k) {
        if (DayUnt[k].isEmpty() && DaySalaryUnt[k].isEmpty() && DayWorkNum[k].isEmpty() &&
            DaySalaryDay[k].isEmpty())
            continue;
        wanted.insert(workerId(k),
                      {DayOrd, notNull(DayUnt[k]), texts::amountOrThrow(DaySalaryUnt[k]),
                       texts::amountOrThrow(DayWorkNum[k]), texts::amountOrThrow(DaySalaryDay[k])});
        order.push_back(workerId(k));
    }
    // The day ends up holding exactly one row per entry with a value. Rows already stored with the same
    // values are left alone and changed ones are rewritten in place: on ten years of data every row
    // touched costs pages in the per-worker indexes, and a day is mostly saved again with few changes.
    db_.transaction([&] {
        QVector<qint64> stale;
        QList<int> touched;  // the workers whose rows of the day change
        QSet<int> unchanged;
        QHash<int, qint64> rewrite;
        {
            Query q = db_.query(QStringLiteral("SELECT rowid, id, ord, unt, salary_unt, worknum, salary_day,"
                                               " typeof(unt) = 'text' FROM salary WHERE day = ?"),
                                {edDate_});
            while (q.next()) {
                const qint64 rowid = q.value(0).toLongLong();
                const int id = q.integer(1);
                const auto want = wanted.constFind(id);
                if (want == wanted.constEnd() || unchanged.contains(id) || rewrite.contains(id)) {
                    stale.push_back(rowid);  // no entry any more, or a second row of the worker
                    touched.push_back(id);
                    continue;
                }
                // Numbers compare as the day list shows them: a stored 1.7000000000000002 that the sheet
                // reads as 1.7 is a row nobody changed, and it is left as it is.
                auto same = [&](int column, double value) {
                    return !q.isNull(column) &&
                           texts::generalNumber(q.number(column)) == texts::generalNumber(value);
                };
                const bool kept = q.integer(2) == want->ord && q.integer(7) == 1 && q.text(3) == want->unt &&
                                  same(4, want->salaryUnt) && same(5, want->workNum) &&
                                  same(6, want->salaryDay);
                if (kept)
                    unchanged.insert(id);
                else
                    rewrite.insert(id, rowid);
            }
        }
        Statement remove = db_.prepare(QStringLiteral("DELETE FROM salary WHERE rowid = ?"));
        for (qint64 rowid : stale) remove.run({rowid});
        Statement update =
            db_.prepare(QStringLiteral("UPDATE salary SET ord = ?, unt = ?, salary_unt = ?,"
                                       " worknum = ?, salary_day = ? WHERE rowid = ?"));
        Statement insert = db_.prepare(QStringLiteral("INSERT INTO salary VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int id : order) {
            if (unchanged.contains(id)) continue;
            touched.push_back(id);
            const Row& r = wanted[id];
            if (rewrite.contains(id))
                update.run({r.ord, r.unt, r.salaryUnt, r.workNum, r.salaryDay, rewrite[id]});
            else
                insert.run({r.ord, id, r.unt, r.salaryUnt, r.workNum, r.salaryDay, edDate_});
        }
        if (!touched.isEmpty()) {
            db_.note(RecordsChange::of(touched, edDate_));
        }
    });
    DayModified = false;
    return true;
}

void DaySheet::clear(const QVector<int>& entries) {
    for (int k : entries) {
        for (QStringList* list :
             {&DayUnt, &DaySalaryUnt, &DayWorkNum, &DaySalaryDay, &LastUnt, &LastSalaryUnt})
            (*list)[k].clear();
    }
    DayModified = true;
}

QVector<int> DaySheet::multiply(const QVector<int>& entries) {
    QVector<std::pair<int, QString>> results;
    for (int k : entries) {
        if (DayUnt[k] == kFixedMonthly || DayUnt[k].isEmpty() || DayWorkNum[k].isEmpty() ||
            DaySalaryUnt[k].isEmpty())
            continue;
        // A lone point passes the key filter but is no number to multiply.
        auto factor = [](const QString& text) {
            if (text == QLatin1String(".")) throw DbError(QStringLiteral("“%1”不是有效的数字").arg(text));
            return texts::amountOrThrow(text);
        };
        const double product = factor(DaySalaryUnt[k]) * factor(DayWorkNum[k]);
        results.push_back({k, texts::generalNumber(product)});
    }
    QVector<int> written;
    for (const auto& [k, wage] : results) {
        DaySalaryDay[k] = wage;
        written.push_back(k);
    }
    DayModified = true;
    return written;
}

double DaySheet::dayTotal() const {
    double sum = 0;
    for (int k = 0; k < workerNum(); ++k) sum += texts::amountOrThrow(DaySalaryDay[k]);
    return sum;
}

QString DaySheet::dayTotalText() const {
    return QStringLiteral("当天合计：") + texts::money(dayTotal());
}

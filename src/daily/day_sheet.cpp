#include "daily/day_sheet.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include "app/app_state.h"
#include "store/database.h"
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

DaySheet::DaySheet(Database& db, AppState& state) : db_(db), state_(state) {}

// The sheet's own length: the settlement page reuses WorkerNum for its list while this page is away.
int DaySheet::workerNum() const {
    return int(WorkerName.size());
}
int DaySheet::workerId(int k) const {
    return state_.WorkerId.value(k);
}

void DaySheet::resize(int n) {
    for (QStringList* list : {&WorkerName, &WorkerClass, &DayUnt, &DaySalaryUnt, &DayWorkNum, &DaySalaryDay,
                              &LastUnt, &LastSalaryUnt}) {
        list->clear();
        list->reserve(n);
        for (int i = 0; i < n; ++i) list->append(QString());
    }
}

void DaySheet::actLoadDayArr(const QDateTime& picker) {
    const QDate day = picker.date();
    state_.EdDate = texts::edDate(day);
    DayOrd = texts::ord(day);
    LoadedDate = picker;
    DayModified = false;

    QVector<int> ids;
    QStringList names, classes;
    {
        Query q = db_.query(QStringLiteral(
            "SELECT worker.id, name_worker, class_name FROM worker"
            " LEFT JOIN worker_class ON worker.class_worker = worker_class.class_id ORDER BY worker.rowid"));
        while (q.next()) {
            ids.push_back(q.integer(0));
            names << q.text(1);
            classes << q.text(2);
        }
    }
    state_.WorkerNum = int(ids.size());
    state_.WorkerId = ids;
    resize(state_.WorkerNum);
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
            {state_.EdDate});
        while (q.next()) {
            const auto k = entryOf.constFind(q.integer(0));
            if (k == entryOf.constEnd()) continue;
            DayUnt[*k] = q.text(1);
            DaySalaryUnt[*k] = numberText(q, 2);
            DayWorkNum[*k] = numberText(q, 3);
            DaySalaryDay[*k] = numberText(q, 4);
        }
    }

    // Each worker's latest day, found through the (id, ord) index one worker at a time: reading the
    // whole salary table in day order would cost about a second on ten years of data.
    {
        Query q = db_.query(QStringLiteral(
            "SELECT s.id, s.unt, s.salary_unt FROM worker w"
            " JOIN salary s ON s.id = w.id AND s.ord = (SELECT MAX(ord) FROM salary WHERE id = w.id)"
            " ORDER BY w.rowid, s.rowid"));
        while (q.next()) {
            const auto k = entryOf.constFind(q.integer(0));
            if (k == entryOf.constEnd()) continue;
            LastUnt[*k] = q.text(1);
            LastSalaryUnt[*k] = numberText(q, 2);
        }
    }

    UntList = QStringList{kFixedMonthly};
    {
        // DISTINCT over the unt index skips from value to value instead of reading every row.
        Query q = db_.query(QStringLiteral("SELECT DISTINCT unt FROM salary"));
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

QVector<int> DaySheet::entriesOf(const QString& nodeCaption) const {
    QVector<int> out;
    const bool all = nodeCaption == QStringLiteral("全部工种");
    const bool unclassified = nodeCaption == QStringLiteral("未分类");
    for (int k = 0; k < workerNum(); ++k) {
        if (all || (unclassified && WorkerClass[k].isEmpty()) || WorkerClass[k] == nodeCaption)
            out.push_back(k);
    }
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
        int id;
        QString unt;
        double salaryUnt, workNum, salaryDay;
    };
    // Every number is read before the day is touched, so a text that is no number changes nothing.
    QVector<Row> rows;
    for (int k = 0; k < workerNum(); ++k) {
        if (DayUnt[k].isEmpty() && DaySalaryUnt[k].isEmpty() && DayWorkNum[k].isEmpty() &&
            DaySalaryDay[k].isEmpty())
            continue;
        rows.push_back({workerId(k), notNull(DayUnt[k]), texts::amountOrThrow(DaySalaryUnt[k]),
                        texts::amountOrThrow(DayWorkNum[k]), texts::amountOrThrow(DaySalaryDay[k])});
    }
    db_.transaction([&] {
        db_.exec(QStringLiteral("DELETE FROM salary WHERE day = ?"), {state_.EdDate});
        // One prepared statement for the whole day instead of one per worker.
        QSqlQuery insert(db_.connection());
        if (!insert.prepare(QStringLiteral("INSERT INTO salary VALUES (?, ?, ?, ?, ?, ?, ?)")))
            throw DbError(insert.lastError().databaseText());
        for (const Row& r : rows) {
            insert.bindValue(0, DayOrd);
            insert.bindValue(1, r.id);
            insert.bindValue(2, r.unt);
            insert.bindValue(3, r.salaryUnt);
            insert.bindValue(4, r.workNum);
            insert.bindValue(5, r.salaryDay);
            insert.bindValue(6, state_.EdDate);
            if (!insert.exec()) {
                QString message = insert.lastError().databaseText().trimmed();
                if (message.isEmpty()) message = insert.lastError().text();
                throw DbError(message);
            }
        }
        insert.finish();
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
        const double product = texts::amountOrThrow(DaySalaryUnt[k]) * texts::amountOrThrow(DayWorkNum[k]);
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

/*
 * Brings workers in from a table and gives the roster out in the same four columns. An import has
 * two steps: planImport only reads, and records for each row what is wrong with it or what it
 * would create; importRoster takes that plan and, in one transaction, checks the names again,
 * creates the new job types and then adds the workers. That order matters, as a worker needs the
 * id of its job type.
 */
#include "staff/roster_import.h"

#include <QHash>
#include <QSet>

#include "staff/job_types.h"
#include "staff/workers.h"
#include "store/database.h"
#include "store/dialect.h"
#include "core/texts.h"

namespace {

// Compared with captions that have passed through captionKey, so these must contain no spaces. The
// export writes the same ones, which lets planImport recognise the header of an exported table.
const QString kName = QStringLiteral("姓名");
const QString kJobType = QStringLiteral("工种");
const QString kMethod = QStringLiteral("计费方式");
const QString kPrice = QStringLiteral("单价");
// The staff list's group of workers without a job type: written so by hand, it means none.
const QString kUnclassified = QStringLiteral("未分类");

// A caption as typed in a spreadsheet, where "姓  名" is spaced out to line up with longer ones.
QString captionKey(const QString& caption) {
    // isSpace also covers the full-width space common in Chinese text.
    QString key;
    for (QChar c : caption)
        if (!c.isSpace()) key += c;
    return key;
}

// A missing column comes as -1 and a short row has fewer cells; both read as empty text.
QString cellAt(const TableRow& row, int column) {
    return column >= 0 && column < row.cells.size() ? row.cells[column].trimmed() : QString();
}

bool isBlank(const TableRow& row) {
    for (const QString& cell : row.cells)
        if (!cell.trimmed().isEmpty()) return false;
    return true;
}

}  // namespace

int ImportPlan::errorRows() const {
    int n = 0;
    for (const ImportRow& r : rows)
        if (!r.errors.isEmpty()) ++n;
    return n;
}

ImportPlan planImport(Database& db, const QVector<TableRow>& table) {
    ImportPlan plan;
    int header = -1;
    QHash<QString, int> columns;
    // The header is looked for in the first 20 rows, so titles may stand above it. A row counts
    // only if it has the name column; what was gathered from another row is dropped, so columns
    // are never mixed from two rows. Of a repeated caption the first column wins.
    for (int i = 0; i < table.size() && i < 20 && header < 0; ++i) {
        for (int c = 0; c < table[i].cells.size(); ++c) {
            const QString key = captionKey(table[i].cells[c]);
            if (key == kName || key == kJobType || key == kMethod || key == kPrice)
                if (!columns.contains(key)) columns.insert(key, c);
        }
        if (columns.contains(kName))
            header = i;
        else
            columns.clear();
    }
    if (header < 0 || !columns.contains(kJobType)) {
        plan.error = QStringLiteral("表格的标题行要有“姓名”和“工种”两列（“计费方式”和“单价”两列可有可无）。");
        return plan;
    }
    const int nameColumn = columns.value(kName);
    const int jobTypeColumn = columns.value(kJobType);
    const int methodColumn = columns.value(kMethod, -1);
    const int priceColumn = columns.value(kPrice, -1);
    plan.hasMethodColumns = methodColumn >= 0 || priceColumn >= 0;

    QHash<QString, int> jobTypeIds;
    const QVector<JobTypeRow> jobTypes = loadJobTypes(db);
    for (const JobTypeRow& t : jobTypes)
        if (!jobTypeIds.contains(t.name)) jobTypeIds.insert(t.name, t.id);
    int freeIds = freeJobTypeIds(jobTypes);
    QHash<QString, int> firstLine;  // each name's first row in the table

    for (int i = header + 1; i < table.size(); ++i) {
        if (isBlank(table[i])) continue;
        ImportRow row;
        row.line = table[i].line;
        row.name = cellAt(table[i], nameColumn);
        row.jobType = cellAt(table[i], jobTypeColumn);
        row.method = cellAt(table[i], methodColumn);
        row.price = cellAt(table[i], priceColumn);

        if (row.name.isEmpty()) {
            row.errors << QStringLiteral("姓名为空");
        } else if (firstLine.contains(row.name)) {
            row.errors << QStringLiteral("与第 %1 行重名").arg(firstLine.value(row.name));
        } else {
            // Only the first row of a name is looked up in the database; repeats already carry an
            // error.
            firstLine.insert(row.name, row.line);
            if (workerNameExists(db, row.name)) row.errors << QStringLiteral("名单中已有此人");
        }

        if (jobTypeIds.contains(row.jobType)) {
            row.classId = jobTypeIds.value(row.jobType);
        } else if (!row.jobType.isEmpty() && row.jobType != kUnclassified) {
            row.newJobType = true;
            // A new name uses up one free id, however many rows carry it. With one id left, the
            // first new name brings freeIds to 0 and is accepted; a second brings it to -1 and
            // gets the error, as do later rows with other new names.
            if (!plan.newJobTypes.contains(row.jobType) && --freeIds < 0) {
                row.errors << jobTypesFullMessage();
            } else {
                if (!plan.newJobTypes.contains(row.jobType)) plan.newJobTypes << row.jobType;
                row.notes << QStringLiteral("将新建工种“%1”").arg(row.jobType);
            }
        }

        if (!row.price.isEmpty() && !texts::readAmount(row.price))
            row.errors << QStringLiteral("单价“%1”不是数字").arg(row.price);
        plan.rows.push_back(std::move(row));
    }
    if (plan.rows.isEmpty()) plan.error = QStringLiteral("标题行下面没有员工。");
    return plan;
}

QVector<int> importRoster(Database& db, const ImportPlan& plan) {
    if (!plan.canImport()) throw DbError(QStringLiteral("表格中有问题的行，没有导入任何员工。"));
    QVector<int> ids;
    db.transaction([&] {
        ids.clear();  // a transaction run again after a conflict starts over
        // Another window may have added one of these workers or job types since the table was checked.
        QStringList taken;
        for (const ImportRow& r : plan.rows)
            if (workerNameExists(db, r.name)) taken << r.name;
        if (!taken.isEmpty())
            throw DbError(QStringLiteral("以下员工已在名单中：%1。没有导入任何员工，请重新打开表格再检查。")
                              .arg(taken.join(QStringLiteral("、"))));

        // Read afresh, so a job type created since the check is used with its id and not created
        // twice.
        const QVector<JobTypeRow> stored = loadJobTypes(db);
        QHash<QString, int> jobTypeIds;
        for (const JobTypeRow& t : stored)
            if (!jobTypeIds.contains(t.name)) jobTypeIds.insert(t.name, t.id);
        QVector<JobTypeRow> withNew = stored;
        for (const QString& name : plan.newJobTypes)
            if (!jobTypeIds.contains(name)) withNew.push_back({0, name});
        if (withNew.size() > stored.size()) {
            // The job-type dialog's own save: the same first free ids and the same limit.
            const QVector<int> given = saveJobTypes(db, withNew, {}, stored);
            // The returned ids belong to the added entries in order: with 3 stored and 2 new,
            // given[0] is the id of withNew[3].
            for (int k = 0; k < given.size(); ++k)
                jobTypeIds.insert(withNew[stored.size() + k].name, given[k]);
        }
        // A blank job type gives 0, and so does 未分类 unless a job type is stored under that name.
        for (const ImportRow& r : plan.rows)
            ids.push_back(addWorker(db, r.name, r.jobType.isEmpty() ? 0 : jobTypeIds.value(r.jobType, 0)));
    });
    return ids;
}

QStringList rosterExportHeader() {
    return {kName, kJobType, kMethod, kPrice};
}

QVector<QVariantList> rosterExportRows(Database& db) {
    QVector<QVariantList> rows;
    // The day sheet's own reading of the roster, so the method and price are the ones it starts from.
    Query q = db.query(db.dialect().dayRoster());
    while (q.next()) {
        const double price = q.number(5);
        // The order follows rosterExportHeader. A price of 0 is written as a blank cell, the same
        // as none.
        rows.push_back(
            {q.text(1), q.text(2), q.text(4), q.isNull(5) || price == 0 ? QVariant() : QVariant(price)});
    }
    return rows;
}

#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include "staff/table_file.h"

class Database;

// One row of a roster table, checked against the file before anything is written.
struct ImportRow {
    int line = 0;  // the row's number in the table, as the user finds it there
    QString name;
    QString jobType;  // empty: unclassified
    QString method;   // 计费方式, as given
    QString price;    // 单价, as given
    int classId = 0;  // the existing job type; 0 when unclassified or new
    bool newJobType = false;
    QStringList errors;  // what stops the import
    QStringList notes;   // what the import does besides adding the worker
};

struct ImportPlan {
    QString error;  // what stops the whole table (no 姓名 column, no rows); empty when rows were read
    bool hasMethodColumns = false;  // the table gives 计费方式 or 单价
    QVector<ImportRow> rows;
    QStringList newJobTypes;  // the job types the import creates, in the order the table names them

    int errorRows() const;
    bool canImport() const { return error.isEmpty() && !rows.isEmpty() && errorRows() == 0; }
};

// Finds the header row (the first that has a 姓名 cell, among the first 20) and the columns 姓名, 工种 and
// the optional 计费方式 and 单价 by their captions, then checks each row below it: an empty name, a name
// already on the roster or given twice in the table, a job type the roster lacks (created by the
// import), a price that is no number. Rows without any text are left out.
ImportPlan planImport(Database& db, const QVector<TableRow>& table);

// Adds the plan's workers in the table's order and creates its new job types, in one transaction: all
// of it or, when a statement fails or the roster changed since the plan was made so that a row no longer
// passes, none (the refusal names the rows). Returns the new workers' ids.
QVector<int> importRoster(Database& db, const ImportPlan& plan);

// The roster as 导出员工 writes it: the captions the import finds, then one row per worker in the order
// they were added with his job type and the method and price his day sheet starts from (a price as a
// number, nothing when he has none).
QStringList rosterExportHeader();
QVector<QVariantList> rosterExportRows(Database& db);

#pragma once

#include <QString>
#include <QVector>

class Database;

// One row of the job-type dialog's list. id is the stored class_id, or 0 for a job type added in the
// dialog and not yet written.
struct JobTypeRow {
    int id = 0;
    QString name;
};

// Job type ids run from 1 to this; 0 means "unclassified" in worker.class_worker.
constexpr int kMaxJobTypeId = 1000;

// The job types in the order they were added.
QVector<JobTypeRow> loadJobTypes(Database& db);

// What stops the dialog's OK before anything is written, and the row to select for it.
struct JobTypeFault {
    enum Kind { None, EmptyName, RepeatedName, Full };
    Kind kind = None;
    int row = -1;
    QString message() const;
};

// Rows checked from the first: an empty name stops at that row; otherwise the first later row with
// exactly the same name (case and blanks count) stops at that later row. Names are compared only,
// never trimmed: renaming A to B and B to A at once is no repetition.
JobTypeFault checkJobTypes(const QVector<JobTypeRow>& rows);

// How many more new rows could still get an id from 1 to 1000, counting the ids removed in this pass
// as free again.
int freeJobTypeIds(const QVector<JobTypeRow>& rows);

// The text shown when every id is taken.
QString jobTypesFullMessage();

// Writes the dialog's list in one transaction: deletes the removed job types, unclassifies their
// workers, rewrites the name of every existing row and inserts the new rows with the smallest free ids
// (ids removed in this pass are given out again). Either all of it is written or, on any failure, none.
// Returns the ids given to the new rows, in list order. Throws DbError, also when the ids run out.
// shown: the stored job types as the dialog loaded them. A stored row is written only when its name
// differs from the shown one; when a job type that is renamed or removed here no longer has its shown
// name in the file (another window or program changed or deleted it), nothing is written and
// changedElsewhere is thrown. Empty shown: no check, every stored row is written.
QVector<int> saveJobTypes(Database& db, const QVector<JobTypeRow>& rows, const QVector<int>& removed,
                          const QVector<JobTypeRow>& shown = {});

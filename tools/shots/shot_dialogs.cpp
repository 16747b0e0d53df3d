// payroll-shot-dialogs DB OUTDIR
// Renders the worker dialog (adding and editing) and the job-type dialog (with the rename box open)
// over a copy of DB, as worker_add.png, worker_edit.png, set_class.png and set_class_rename.png.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QTableWidget>

#include "app/main_window.h"
#include "shot_support.h"
#include "staff/job_type_dialog.h"
#include "staff/staff_list.h"
#include "staff/staff_page.h"
#include "staff/worker_dialog.h"

int main(int argc, char* argv[]) {
    ShotSession session(argc, argv);
    if (!session.ready()) return 2;
    const QStringList& args = session.args();
    const QString copy = session.dbCopy();
    const QDir out(args[1]);
    QDir().mkpath(out.path());

    MainWindow w(copy);
    w.show();
    QApplication::processEvents();
    // Gathered with &=, which still runs the right-hand side: after a failed save the remaining
    // pictures are made, and the exit code is 1.
    bool ok = true;

    WorkerDialog* worker = w.findChild<WorkerDialog*>();
    w.findChild<StaffPage*>()->addWorkerRequested();
    // Both dialogs have controls named edt1 and lv1, so each lookup starts from its own dialog,
    // not from the main window.
    control<QLineEdit>(worker, "edt1")->setText(QStringLiteral("新来的"));
    auto* jobTypes = control<QTableWidget>(worker, "lv1");
    if (jobTypes->rowCount() > 1) jobTypes->selectRow(1);
    ok &= saveShot(worker, out.filePath(QStringLiteral("worker_add.png")));
    // The same dialog object serves for adding and editing, so it is hidden before the next
    // request.
    worker->hide();

    // Without an item at this index worker_edit.png is left out, and the exit code does not show
    // it.
    if (QListWidgetItem* item = w.findChild<StaffPage*>()->staffList()->workerItem(3)) {
        w.findChild<StaffPage*>()->editWorkerRequested(item->data(StaffList::IdRole).toString().toInt(),
                                                       item->text(),
                                                       item->data(StaffList::ClassNameRole).toString());
        ok &= saveShot(worker, out.filePath(QStringLiteral("worker_edit.png")));
        worker->hide();
    }

    JobTypeDialog* setClass = w.findChild<JobTypeDialog*>();
    w.findChild<StaffPage*>()->setClassRequested();
    setClass->addRow();
    ok &= saveShot(setClass, out.filePath(QStringLiteral("set_class.png")));
    // The rename box over the second row's name cell, as a double click leaves it.
    auto* jobTypeTable = control<QTableWidget>(setClass, "lv1");
    // visualRect gives viewport coordinates, so the press is both mapped and sent through the
    // viewport, not the table.
    const QRect cell = jobTypeTable->visualRect(jobTypeTable->model()->index(1, 1));
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(),
                      jobTypeTable->viewport()->mapToGlobal(cell.center()), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(jobTypeTable->viewport(), &press);
    // This call takes no row, so the press has to come first to tell the dialog which one is
    // meant.
    setClass->renamePressedRow();
    auto* renameBox = control<QLineEdit>(setClass, "edt1");
    // Adding to the old name shows the box in the middle of an edit: 车工 would read 车工组.
    renameBox->setText(renameBox->text() + QStringLiteral("组"));
    ok &= saveShot(setClass, out.filePath(QStringLiteral("set_class_rename.png")));
    setClass->cancel();
    // Taken after the cancel, to show the main window once the dialogs have been used.
    ok &= saveShot(&w, out.filePath(QStringLiteral("main_after.png")));
    return ok ? 0 : 1;
}

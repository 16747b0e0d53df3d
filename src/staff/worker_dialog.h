#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class Shell;

// The worker dialog: adds a worker, or changes the name and job type of the worker last pressed in the
// staff list. Created once, shown without blocking the main window and kept above it; the main window
// hides it when it is activated.
class WorkerDialog : public QDialog {
    Q_OBJECT
public:
    enum Role {
        ClassIdRole = Qt::UserRole,  // the row's hidden value: class_id as text, "0" for "不分类"
        PictureRole,                 // 2 arrow on the selected row, 1 pencil on the others
    };

    WorkerDialog(Shell& shell, QWidget* parent);

    bool adding() const { return adding_; }
    int editedId() const { return editedId_; }

    void openForAdding();
    // Opens for this worker; className empty: unclassified.
    void openForEditing(int id, const QString& name, const QString& className);
    // Fills the job-type list with the job types and "不分类"; nothing selected.
    void fillJobTypeList();

    void save();
    void cancel();

    // Where the dialog goes when editing: 50 px right of and 105 px above the pointer, moved back
    // inside the screen area when it would stick out.
    static QPoint placeNearPointer(const QPoint& pointer, const QSize& frame, const QRect& screen);

signals:
    // A worker was added with this id (after the roster change was signalled).
    void workerAdded(int id);

private:
    void updatePictures();
    // The hidden value of the selected row, or -1 when none is selected.
    int selectedClassId() const;
    void selectClassId(int classId);

    Shell& shell_;
    QLineEdit* nameBox_ = nullptr;
    QTableWidget* jobTypeList_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool adding_ = true;
    int editedId_ = 0;
    // The worker as the staff list showed him: the save refuses when the file no longer holds that.
    QString shownName_;
    QString shownClassName_;
    // The job type of the last worker added in this run, or -1.
    int lastClassId_ = -1;
};

#pragma once

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QObject>
#include <QTemporaryDir>
#include <QWidget>

#include "store/data_location.h"
#include "ui/app_setup.h"

// What every screenshot tool starts with: an offscreen application set up as the program's own, and a
// private copy of the database given as the first argument (the second is the picture to write).
class ShotSession {
public:
    ShotSession(int& argc, char** argv) : app_(offscreen(argc), argv) {
        setupApplication(app_);
        args_ = QApplication::arguments().mid(1);
        ready_ = args_.size() >= 2 && QFile::copy(args_[0], dbCopy());
    }
    bool ready() const { return ready_; }
    const QStringList& args() const { return args_; }
    QString dbCopy() const { return dir_.filePath(QStringLiteral("db.mdb")); }

private:
    static int& offscreen(int& argc) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
    QTemporaryDir dir_;
    QApplication app_;
    QStringList args_;
    bool ready_ = false;
};

// The control under parent whose objectName is this name; a missing one ends the run with that name.
template <class T = QWidget>
T* control(QObject* parent, const char* objectName) {
    T* found = parent->findChild<T*>(QString::fromLatin1(objectName));
    if (!found) qFatal("no control named %s", objectName);
    return found;
}

// The pictures show the data file where the installed program keeps it, not the tool's temporary copy.
inline void showPlausiblePath(QWidget* w) {
    const QString prefix = data_location::describe(QString());
    const QString shown =
        data_location::describe(QStringLiteral("/home/zhang/.local/share/varelt-payroll/db.mdb"));
    for (QLabel* label : w->window()->findChildren<QLabel*>())
        if (!prefix.isEmpty() && label->text().startsWith(prefix) && label->text() != shown)
            label->setText(shown);
}

// The window as it now stands, after pending paints have run.
inline QPixmap grabShot(QWidget* w) {
    showPlausiblePath(w);
    QApplication::processEvents();
    return w->grab();
}

// Writes the window as it now stands to a picture.
inline bool saveShot(QWidget* w, const QString& path) {
    return grabShot(w).save(path);
}

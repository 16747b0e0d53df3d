#pragma once

#include <QApplication>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QWidget>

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

// Writes the window as it now stands to a picture, after pending paints have run.
inline bool saveShot(QWidget* w, const QString& path) {
    QApplication::processEvents();
    return w->grab().save(path);
}

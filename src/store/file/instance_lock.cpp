#include "store/file/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString InstanceLock::lockPathFor(const QString& dbPath) {
    // The file the path leads to; for a file not made yet, the folder the path leads to.
    const QFileInfo info(dbPath);
    QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        real = (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
    }
    return real + QStringLiteral(".lock");
}

InstanceLock::InstanceLock(const QString& dbPath) {
    const QByteArray name = QFile::encodeName(lockPathFor(dbPath));
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A folder that cannot be written still lets a lock be taken on a lock file already there.
    if (fd_ < 0) fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        state_ = State::Held;
        return;
    }
    state_ = errno == EWOULDBLOCK ? State::HeldByOther : State::Unavailable;
    ::close(fd_);
    fd_ = -1;
}

InstanceLock::~InstanceLock() {
    // The lock file stays: removing it would let a copy starting now lock a file that the next one no
    // longer finds.
    if (fd_ >= 0) ::close(fd_);
}

QString InstanceLock::secondCopyQuestion(const QString& dbPath) {
    return QStringLiteral(
               "数据文件 %1 已经在本程序的另一个窗口中打开。两个窗口同时录入和保存，会互相覆盖对方的数据。\n"
               "是否以只读方式打开（只能查看和打印）？选“否”退出程序。\n文件位置：%2")
        .arg(QFileInfo(dbPath).fileName(), QDir::toNativeSeparators(dbPath));
}

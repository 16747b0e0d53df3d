/*
 * Copies, links, renames and deletes files through Linux system calls. The steps can be chained:
 * tempNameBeside() picks a name in the target's folder, a copy fills it, syncFile() flushes what
 * was written after an unflushed copy, and replace() renames it over the target. Failed calls hand
 * their errno to fail(), which throws it as a DbError, and Fd and TempFile then clean up as the
 * scope unwinds.
 */
#include "store/file_steps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/clock.h"
#include "core/errors.h"

namespace filesteps {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// What the bookkeeper can act on: a full disk, a folder she may not write, a missing folder.
QString reason(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("磁盘空间不足");
        case EFBIG:
            return QStringLiteral("文件大小超过了系统允许的上限");
        case EACCES:
        case EPERM:
            return QStringLiteral("没有写入这个位置的权限");
        case EROFS:
            return QStringLiteral("磁盘或文件夹是只读的");
        case ENOENT:
            return QStringLiteral("文件或文件夹不存在");
        case ENOTDIR:
            return QStringLiteral("路径中有一部分不是文件夹");
        case EISDIR:
            return QStringLiteral("这个名字是一个文件夹");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("文件正被其他程序占用");
        case ENAMETOOLONG:
            return QStringLiteral("文件名太长");
        case EIO:
            return QStringLiteral("磁盘读写出错");
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

[[noreturn]] void fail(const QString& what, const QString& path, int error) {
    throw DbError(
        QStringLiteral("%1 %2 失败：%3。").arg(what, QDir::toNativeSeparators(path), reason(error)));
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // A close can be the first to report that the data did not reach the disk.
    int close() {
        const int r = ::close(fd_);
        // Forgotten even when close fails: Linux has released the number by then, and a second
        // close could hit another file.
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

void syncFolderOf(const QString& path) {
    Fd dir(::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot flush a folder; the rename itself has happened all the same.
    if (dir.get() >= 0) ::fsync(dir.get());
}

// Goes on from the current positions of both descriptors, with done counting what is already
// copied. An early end of the source still returns true; the caller notices because done stays
// below size.
bool copyWithRead(int in, int out, off_t size, off_t& done) {
    static constexpr size_t kBlock = 1 << 20;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    while (done < size) {
        const ssize_t got = ::read(in, buffer.data(), kBlock);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        // write() may take fewer bytes than offered: if it takes 600 of 1000, the next call starts
        // at put = 600 with 400 left.
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::write(out, buffer.constData() + put, size_t(got - put));
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            put += n;
        }
        done += got;
    }
    return true;
}

}  // namespace

QString tempNameBeside(const QString& target) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The upper bound is exclusive, so the number runs from 100000 to fffffe in hex and has
        // six digits without padding, as in db.mdb.tmp-1a2b3c.
        const QString name = QStringLiteral("%1.tmp-%2")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->bounded(0x100000, 0xffffff), 0, 16);
        const QString path = info.absoluteDir().filePath(name);
        if (!QFileInfo::exists(path)) return path;
    }
    return info.absoluteDir().filePath(info.fileName() + QStringLiteral(".tmp"));
}

QString datedNameBeside(const QString& beside, const QString& stem, const QString& suffix, bool plainFirst) {
    const QDir folder = QFileInfo(beside).absoluteDir();
    auto free = [&](const QString& name) {
        const QFileInfo info(folder.filePath(name));
        // exists() follows links, so a link whose target is gone looks absent; the second test
        // keeps its name counted as taken.
        return !info.exists() && !info.isSymLink();
    };
    if (plainFirst && free(stem + suffix)) return folder.filePath(stem + suffix);
    const QString dated =
        stem + QLatin1Char('-') + AppClock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = dated + suffix;
    // Starts at 2 because the dated name without a number counts as the first; if that and -2 are
    // taken, the result ends in -3 plus suffix.
    for (int n = 2; !free(name); ++n) name = QStringLiteral("%1-%2%3").arg(dated).arg(n).arg(suffix);
    return folder.filePath(name);
}

namespace {

void copy(const QString& from, const QString& to, bool flush) {
    Fd in(::open(native(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) fail(QStringLiteral("读取"), from, errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) fail(QStringLiteral("读取"), from, errno);

    // O_EXCL makes an existing file an error, so a copy never overwrites one, even if it appeared
    // after the name was chosen.
    Fd out(::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.get() < 0) fail(QStringLiteral("写入"), to, errno);
    // Set up only after the open succeeded: any earlier, a failed open on a taken name would
    // delete a file this copy did not make.
    TempFile partial(to);

    const off_t size = st.st_size;
    off_t done = 0;
    // The kernel copies without bringing the data into the program; where it cannot (another file
    // system type, an old kernel), plain reads and writes do. Each piece copied is sent on to the disk
    // at once, so the disk writes while the next piece is copied and the flush below has little left.
    constexpr size_t kPiece = 8 << 20;
    while (done < size) {
        // Null offsets make the kernel advance the descriptors' own positions, which lets
        // copyWithRead() take over mid-file. A 20 MiB file goes in pieces of 8, 8 and 4 MiB when
        // each call copies all it is asked for.
        const ssize_t n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr,
                                            std::min(kPiece, size_t(size - done)), 0);
        if (n > 0) {
            // A hint only: the fsync below is what makes the copy durable.
            ::sync_file_range(out.get(), done, n, SYNC_FILE_RANGE_WRITE);
            done += n;
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
            if (!copyWithRead(in.get(), out.get(), size, done)) fail(QStringLiteral("写入"), to, errno);
            break;
        }
        fail(QStringLiteral("写入"), to, errno);
    }
    if (done != size)
        throw DbError(QStringLiteral("复制 %1 时文件在读取中变短了，复制没有完成。")
                          .arg(QDir::toNativeSeparators(from)));
    if (flush && ::fsync(out.get()) != 0) fail(QStringLiteral("写入"), to, errno);
    // Closed by hand, since the destructor would drop the error. The partial file is released only
    // afterwards, so a failure in any step up to here removes it.
    if (out.close() != 0) fail(QStringLiteral("写入"), to, errno);
    partial.release();
}

}  // namespace

void copyDurably(const QString& from, const QString& to) {
    copy(from, to, true);
}

void copyUnflushed(const QString& from, const QString& to) {
    copy(from, to, false);
}

void linkOrCopy(const QString& from, const QString& to) {
    if (::link(native(from).constData(), native(to).constData()) == 0) {
        syncFolderOf(to);
        return;
    }
    // These errors can mean that no link is possible here while a copy still is. Others, such as
    // EEXIST for a taken name, are final.
    if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != EOPNOTSUPP)
        fail(QStringLiteral("写入"), to, errno);
    copyDurably(from, to);
}

void syncFile(const QString& path) {
    Fd fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0) fail(QStringLiteral("写入"), path, errno);
}

void copyPermissions(const QString& model, const QString& path) {
    struct stat st {};
    // The mask drops the file type bits from st_mode: 0100640 becomes 0640.
    if (::stat(native(model).constData(), &st) == 0) ::chmod(native(path).constData(), st.st_mode & 07777);
}

void replace(const QString& from, const QString& to) {
    // rename() works only within one file system, so from should lie in the folder of to, where
    // tempNameBeside() puts it.
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        fail(QStringLiteral("替换"), to, errno);
    syncFolderOf(to);
}

void removeIfExists(const QString& path) {
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT) fail(QStringLiteral("删除"), path, errno);
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (::stat(native(a).constData(), &sa) != 0 || ::stat(native(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

TempFile::~TempFile() {
    // The result is ignored, because this may run while an error is already travelling and a
    // destructor must not throw.
    if (!released_) ::unlink(native(path_).constData());
}

}  // namespace filesteps

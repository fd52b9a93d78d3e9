#include "TextFile.h"

#include <QDateTime>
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

namespace TextFile {
namespace {

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

// Every byte written, or the reason why not. A write that takes nothing is a
// full disk: the system reports ENOSPC only to the write after a short one.
int writeFully(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        done += n;
    }
    return 0;
}

// Flushed to the disk and closed, or the reason why not; the descriptor is
// closed either way. An earlier failure of the same write is the one kept.
int syncAndClose(int fd, int earlier = 0)
{
    int error = ::fdatasync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return earlier != 0 ? earlier : error;
}

// "<name>.XXXXXX", letters and digits mixed as removeLeftovers() expects.
QString temporaryName(const QString &target)
{
    static const char kinds[3][27] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789"};
    QRandomGenerator *random = QRandomGenerator::global();
    QString suffix;
    for (int i = 0; i < 6; ++i) {
        const int kind = i < 2 ? i * 2 : int(random->bounded(3));
        const int count = kind == 2 ? 10 : 26;
        suffix += QLatin1Char(kinds[kind][random->bounded(count)]);
    }
    return target + QLatin1Char('.') + suffix;
}

// A new temporary beside target, opened by this call alone (relative to folder,
// or AT_FDCWD); -1 with errno set when none could be made.
int createTemporary(int folder, const QString &target, mode_t mode, QByteArray *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = nativeName(temporaryName(target));
        const int fd = ::openat(folder, name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The file written in place, for a folder that takes no new file but a file
// in it that may be written. Room for the new content is taken first, so a
// full disk leaves the old content as it was.
void writeInPlace(const QString &path, const QString &target, const QByteArray &bytes)
{
    const int fd = ::open(nativeName(target).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw WriteError(path, errno);
    struct stat st = {};
    int error = ::fstat(fd, &st) != 0 ? errno : 0;
    if (error == 0 && bytes.size() > st.st_size) {
        error = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (error == EOPNOTSUPP || error == EINVAL)
            error = 0;
    }
    if (error == 0)
        error = writeFully(fd, bytes);
    if (error == 0 && ::ftruncate(fd, off_t(bytes.size())) != 0)
        error = errno;
    error = syncAndClose(fd, error);
    if (error != 0)
        throw WriteError(path, error);
}

void replace(const QString &path, const QByteArray &bytes, mode_t newFileMode)
{
    QFileInfo info(path);
    // A read-only file is refused as the platform would refuse it, even where
    // renaming over it would be allowed.
    if (info.exists() && !info.isWritable())
        throw WriteError(path, EACCES);
    // A link stays a link: the file it points to is replaced.
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    struct stat old = {};
    const bool existed = ::stat(nativeName(target).constData(), &old) == 0;

    QByteArray temporary;
    const int fd = createTemporary(AT_FDCWD, target, newFileMode, &temporary);
    if (fd < 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM) && existed && S_ISREG(old.st_mode))
            return writeInPlace(path, target, bytes);
        throw WriteError(path, error);
    }
    int error = existed && ::fchmod(fd, old.st_mode & 07777) != 0 ? errno : 0;
    if (error == 0)
        error = writeFully(fd, bytes);
    error = syncAndClose(fd, error);
    if (error == 0 && ::rename(temporary.constData(), nativeName(target).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        throw WriteError(path, error);
    }
    syncFolder(target);
}

} // namespace

WriteError::WriteError(const QString &path, int error)
    : AppError(QStringLiteral("\"%1\" dosyası yazılamadı: %2").arg(QDir::toNativeSeparators(path), reasonText(error))),
      m_reason(reasonText(error))
{
}

QString reasonText(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Disk dolu");
    case EACCES:
    case EPERM:
        return QStringLiteral("Erişim engellendi");
    case EROFS:
        return QStringLiteral("Disk yalnızca okunabilir");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Klasör bulunamadı");
    case EIO:
        return QStringLiteral("Disk okuma/yazma hatası");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot read file \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return bytes;
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    replace(path, bytes, 0666);
}

void writePrivate(const QString &path, const QByteArray &bytes)
{
    replace(path, bytes, 0600);
}

void copy(const QString &from, const QString &to)
{
    writeAll(to, readAll(from));
}

void overwrite(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = nativeName(path);
    int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    const bool created = fd < 0 && errno == ENOENT;
    if (created)
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw WriteError(path, errno);
    int error = writeFully(fd, bytes);
    error = syncAndClose(fd, error);
    if (error != 0) {
        if (created)
            ::unlink(name.constData());
        throw WriteError(path, error);
    }
    if (created)
        syncFolder(path);
}

void syncFolder(const QString &path)
{
    const int fd = ::open(nativeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw WriteError(path, errno);
    const int error = folderSyncError(fd);
    ::close(fd);
    if (error != 0)
        throw WriteError(path, error);
}

int folderSyncError(int folderFd)
{
    if (::fsync(folderFd) == 0 || errno == EINVAL || errno == EROFS)
        return 0;
    return errno;
}

void replaceAll(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    auto refuse = [&](int error) {
        throw AppError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), reasonText(error)));
    };
    const int folder = ::open(nativeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        refuse(errno);
    const QByteArray name = nativeName(info.fileName());

    // The old file's mode is kept when it is the user's own; a read-only one
    // is refused as the platform would refuse it.
    struct stat old{};
    const bool ownOld = ::fstatat(folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)
                        && old.st_uid == ::geteuid();
    int error = ownOld && !(old.st_mode & S_IWUSR) ? EACCES : 0;
    QByteArray temp;
    const int fd = error ? -1 : createTemporary(folder, info.fileName(), 0666, &temp);
    if (!error && fd < 0)
        error = errno;
    if (fd >= 0) {
        error = writeFully(fd, bytes);
        if (!error && ownOld && ::fchmod(fd, old.st_mode & 07777) != 0)
            error = errno;
        error = syncAndClose(fd, error);
        if (!error && ::renameat(folder, temp.constData(), folder, name.constData()) != 0)
            error = errno;
        if (error)
            ::unlinkat(folder, temp.constData(), 0);
        else
            error = folderSyncError(folder);
    }
    ::close(folder);
    if (error)
        refuse(error);
}

void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QStringList candidates = info.dir().entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden);
    for (const QString &name : candidates) {
        const QStringView suffix = QStringView(name).mid(prefix.size());
        // A temporary file's six random letters and digits mix at least two
        // kinds; a user's own "….backup" or "….202412" is left alone.
        int lower = 0, upper = 0, digit = 0;
        for (const QChar c : suffix) {
            lower |= c >= QLatin1Char('a') && c <= QLatin1Char('z');
            upper |= c >= QLatin1Char('A') && c <= QLatin1Char('Z');
            digit |= c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }
        const bool random = std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); })
                            && lower + upper + digit >= 2;
        if (random && abandoned(info.dir().filePath(name)))
            QFile::remove(info.dir().filePath(name));
    }
}

bool abandoned(const QString &path)
{
    const QDateTime written = QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    return written.isValid() && written.secsTo(QDateTime::currentDateTimeUtc()) >= kAbandonedAfterSeconds;
}

} // namespace TextFile

#include "TextFile.h"

#include "AppError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextFile {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // A read-only file is refused as the platform would refuse it, even where
    // renaming over it would be allowed.
    QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        throw AppError(QStringLiteral("Cannot create file \"%1\". Access is denied").arg(QDir::toNativeSeparators(path)));
    QSaveFile f(path);
    // Where the folder refuses the temporary file but the file itself may be
    // written, it is written in place.
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString()));
}

void replaceAll(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    auto refuse = [&](int error) {
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(strerror(error))));
    };
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        refuse(errno);
    const QByteArray name = QFile::encodeName(info.fileName());
    QByteArray temp;
    int fd = -1;
    auto cleanup = [&] {
        if (fd >= 0)
            ::close(fd);
        if (!temp.isEmpty())
            ::unlinkat(folder, temp.constData(), 0);
        ::close(folder);
    };

    // The old file's mode is kept when it is the user's own; a read-only one
    // is refused as the platform would refuse it.
    struct stat old{};
    const bool ownOld = ::fstatat(folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)
                        && old.st_uid == ::geteuid();
    if (ownOld && !(old.st_mode & S_IWUSR)) {
        cleanup();
        refuse(EACCES);
    }
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        QByteArray candidate = name + '.';
        for (int i = 0; i < 6; ++i)
            candidate += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        fd = ::openat(folder, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            temp = candidate;
        else if (errno != EEXIST)
            break;
    }
    int error = fd < 0 ? errno : 0;
    for (qsizetype done = 0; !error && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EINTR)
            error = errno;
        done += qMax<ssize_t>(n, 0);
    }
    if (!error && ownOld && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (!error && ::renameat(folder, temp.constData(), folder, name.constData()) != 0)
        error = errno;
    if (!error)
        temp.clear();
    cleanup();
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

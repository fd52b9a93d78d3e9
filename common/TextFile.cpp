#include "TextFile.h"

#include "AppError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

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

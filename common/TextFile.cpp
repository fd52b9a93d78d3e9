#include "TextFile.h"

#include "AppError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString()));
}

} // namespace TextFile

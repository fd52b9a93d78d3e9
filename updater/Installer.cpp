#include "Installer.h"

#include "AppError.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace Installer {

void install(const QString &newFile, const QString &target, const QString &backup)
{
    // QFile::copy never replaces an existing file: an older backup stays.
    if (QFileInfo::exists(target) && !QFileInfo::exists(backup))
        QFile::copy(target, backup);

    const auto exec = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                       | QFileDevice::ReadOther | exec;
    if (!QFile::setPermissions(newFile, perms))
        throw AppError(QStringLiteral("\"%1\" çalıştırılabilir yapılamadı.").arg(newFile));

    std::error_code error;
    std::filesystem::rename(std::filesystem::path(newFile.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        throw AppError(QStringLiteral("\"%1\" yerine yazılamadı: %2")
                           .arg(target, QString::fromLocal8Bit(error.message())));
}

} // namespace Installer

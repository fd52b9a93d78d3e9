#include "Installer.h"

#include "AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

} // namespace

QString ioFailureText(int error, const QString &fallback)
{
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("Disk dolu");
    return fallback.isEmpty() ? systemText(error) : fallback;
}

StagedProgram::StagedProgram(const QString &folder, const QString &fileName) : m_folder(folder), m_name(fileName)
{
    auto refuse = [this](int error) {
        release();
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(targetPath(), ioFailureText(error, {})));
    };
    m_folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0)
        refuse(errno);
    for (int attempt = 0; attempt < 10 && m_privateName.isEmpty(); ++attempt) {
        const QString name = QStringLiteral(".%1.%2.part")
                                 .arg(fileName)
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (::mkdirat(m_folderFd, QFile::encodeName(name).constData(), 0700) == 0)
            m_privateName = name;
        else if (errno != EEXIST)
            refuse(errno);
    }
    if (m_privateName.isEmpty())
        refuse(EEXIST);
    m_privateFd = ::openat(m_folderFd, QFile::encodeName(m_privateName).constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st{};
    if (m_privateFd < 0 || ::fstat(m_privateFd, &st) != 0)
        refuse(errno);
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        refuse(EPERM);
    m_fd = ::openat(m_privateFd, QFile::encodeName(m_name).constData(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0)
        refuse(errno);
    // Unbuffered: a failed write shows at once, with the system's reason.
    if (!m_file.open(m_fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        refuse(EIO);
}

StagedProgram::~StagedProgram()
{
    release();
}

void StagedProgram::release()
{
    m_file.close();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_privateFd >= 0) {
        if (!m_installed)
            ::unlinkat(m_privateFd, QFile::encodeName(m_name).constData(), 0);
        ::close(m_privateFd);
        m_privateFd = -1;
    }
    if (m_folderFd >= 0) {
        if (!m_privateName.isEmpty())
            ::unlinkat(m_folderFd, QFile::encodeName(m_privateName).constData(), AT_REMOVEDIR);
        ::close(m_folderFd);
        m_folderFd = -1;
    }
}

QString StagedProgram::targetPath() const
{
    return QDir(m_folder).filePath(m_name);
}

void StagedProgram::sync()
{
    // On disk before it is renamed over the program, so a crash right after
    // the swap cannot leave an empty program behind.
    if (::fsync(m_fd) != 0)
        throw AppError(ioFailureText(errno, {}));
}

void StagedProgram::install(const QString &backup)
{
    const QString target = targetPath();
    const QByteArray name = QFile::encodeName(m_name);
    struct stat old{};
    const bool hadProgram = ::fstatat(m_folderFd, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    // QFile::copy never replaces an existing file: an older backup stays.
    if (hadProgram && !QFileInfo::exists(backup))
        QFile::copy(target, backup);

    // Permission bits only: no set-user or set-group bits are carried over.
    // Whoever could read the old program may run the new one: it is started next.
    mode_t mode = hadProgram && S_ISREG(old.st_mode) ? (old.st_mode & 0777) : 0755;
    mode |= (mode & 0444) >> 2;
    if (::fchmod(m_fd, mode) != 0)
        throw AppError(QStringLiteral("\"%1\" çalıştırılabilir yapılamadı.").arg(target));
    if (::renameat(m_privateFd, name.constData(), m_folderFd, name.constData()) != 0)
        throw AppError(QStringLiteral("\"%1\" yerine yazılamadı: %2").arg(target, systemText(errno)));
    m_installed = true;
    ::fsync(m_folderFd);
    // A program still open for writing cannot be started ("text file busy").
    m_file.close();
    ::close(m_fd);
    m_fd = -1;
}

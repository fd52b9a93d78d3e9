#include "Installer.h"

#include "AppError.h"
#include "TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

QString cannotCreate(const QString &program, int error)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(program, ioFailureText(error, {}));
}

// The private folder of one update: ".<name>.XXXXXXXX.part".
QString privateFolderName(const QString &fileName, quint32 tag)
{
    return QStringLiteral(".%1.%2.part").arg(fileName).arg(tag, 8, 16, QLatin1Char('0'));
}

bool isPrivateFolderName(const QString &entry, const QString &fileName)
{
    const QString prefix = QLatin1Char('.') + fileName + QLatin1Char('.');
    const QLatin1String suffix(".part");
    if (entry.size() != prefix.size() + 8 + suffix.size() || !entry.startsWith(prefix) || !entry.endsWith(suffix))
        return false;
    const QStringView tag = QStringView(entry).mid(prefix.size(), 8);
    return std::all_of(tag.begin(), tag.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

// The head of an ELF file: identification, type and machine.
constexpr qsizetype kElfHead = 20;

// This program's own head: what "an executable of this machine's kind" is.
const QByteArray &ownElfHead()
{
    static const QByteArray head = [] {
        QFile self(QStringLiteral("/proc/self/exe"));
        return self.open(QIODevice::ReadOnly) ? self.read(kElfHead) : QByteArray();
    }();
    return head;
}

bool sameMachineElf(const QByteArray &head)
{
    const QByteArray &own = ownElfHead();
    if (head.size() < kElfHead || own.size() < kElfHead || !head.startsWith(ELFMAG))
        return false;
    // Class (32/64 bits) and byte order as this program's; then type and machine in that order.
    if (head[EI_CLASS] != own[EI_CLASS] || head[EI_DATA] != own[EI_DATA] || head.mid(18, 2) != own.mid(18, 2))
        return false;
    const auto byte = [&](int i) { return quint16(uchar(head[i])); };
    const quint16 type = head[EI_DATA] == ELFDATA2LSB ? quint16(byte(16) | byte(17) << 8) : quint16(byte(16) << 8 | byte(17));
    return type == ET_EXEC || type == ET_DYN;
}

// A copy of the installed program, whole and on disk before the swap: the
// update must not go on while the copy to go back to is missing or cut.
void keepBackup(const QString &program, const QString &backup)
{
    auto refuse = [&](const QString &reason) {
        throw AppError(QStringLiteral("Kurulu programın yedeği \"%1\" alınamadı: %2. Program güncellenmedi.")
                           .arg(QDir::toNativeSeparators(backup), reason));
    };
    QFile source(program);
    errno = 0;
    if (!source.copy(backup))
        refuse(ioFailureText(errno, source.errorString()));
    QFile copy(backup);
    if (!copy.open(QIODevice::ReadOnly) || ::fsync(copy.handle()) != 0) {
        const int error = errno;
        QFile::remove(backup); // a later update makes a whole one
        refuse(ioFailureText(error, {}));
    }
    try {
        TextFile::syncFolder(backup);
    } catch (const TextFile::WriteError &e) {
        refuse(e.reason());
    }
}

} // namespace

QString ioFailureText(int error, const QString &fallback)
{
    // The full-disk words are the file writer's; any other reason stays the system's own.
    if (error == ENOSPC || error == EDQUOT)
        return TextFile::reasonText(error);
    return fallback.isEmpty() ? systemText(error) : fallback;
}

StagedProgram::StagedProgram(const QString &folder, const QString &fileName) : m_folder(folder), m_name(fileName)
{
    auto refuse = [this](int error) {
        release();
        throw AppError(cannotCreate(targetPath(), error));
    };
    m_folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0)
        refuse(errno);
    for (int attempt = 0; attempt < 10 && m_privateName.isEmpty(); ++attempt) {
        const QString name = privateFolderName(fileName, QRandomGenerator::global()->generate());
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

bool StagedProgram::startable()
{
    QByteArray head(kElfHead, '\0');
    const ssize_t n = ::pread(m_fd, head.data(), head.size(), 0);
    head.truncate(qMax<ssize_t>(n, 0));
    return head.startsWith("#!") || sameMachineElf(head);
}

void StagedProgram::install(const QString &backup)
{
    const QString target = targetPath();
    const QByteArray name = QFile::encodeName(m_name);
    struct stat old{};
    const bool hadProgram = ::fstatat(m_folderFd, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    // QFile::copy never replaces an existing file: an older backup stays.
    if (hadProgram && !QFileInfo::exists(backup))
        keepBackup(target, backup);

    // Permission bits only: no set-user or set-group bits are carried over.
    // Whoever could read the old program may run the new one: it is started next.
    mode_t mode = hadProgram && S_ISREG(old.st_mode) ? (old.st_mode & 0777) : 0755;
    mode |= (mode & 0444) >> 2;
    if (::fchmod(m_fd, mode) != 0)
        throw AppError(QStringLiteral("\"%1\" çalıştırılabilir yapılamadı.").arg(target));
    if (::renameat(m_privateFd, name.constData(), m_folderFd, name.constData()) != 0)
        throw AppError(QStringLiteral("\"%1\" yerine yazılamadı: %2").arg(target, systemText(errno)));
    m_installed = true;
    const int syncError = TextFile::folderSyncError(m_folderFd);
    // A program still open for writing cannot be started ("text file busy").
    m_file.close();
    ::close(m_fd);
    m_fd = -1;
    if (syncError != 0)
        throw AppError(
            QStringLiteral("\"%1\" yerine yazıldı, ama diske işlenemedi: %2").arg(target, ioFailureText(syncError, {})));
}

ProgramLock::ProgramLock(const QString &folder, const QString &fileName, Open open) : m_folder(folder), m_name(fileName)
{
    const QString path = QDir(folder).filePath(QLatin1Char('.') + fileName + QStringLiteral(".lock"));
    // Read-only is enough to lock; whoever may update the program may open it.
    const int create = open == Open::Create ? O_CREAT : 0;
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | create | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (m_fd < 0 && open == Open::Create)
        throw AppError(cannotCreate(QDir(folder).filePath(fileName), errno));
}

ProgramLock::~ProgramLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

bool ProgramLock::tryAcquire()
{
    if (m_held || m_fd < 0)
        return m_held;
    int result;
    do
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    m_held = result == 0;
    return m_held;
}

void ProgramLock::removeLeftovers() const
{
    if (!m_held)
        return;
    const QDir folder(m_folder);
    const QStringList entries = folder.entryList({QStringLiteral(".*.part")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &entry : entries) {
        // Only this user's own folders: another's is not this updater's to judge.
        const QFileInfo info(folder.filePath(entry));
        if (isPrivateFolderName(entry, m_name) && info.ownerId() == ::geteuid())
            QDir(info.filePath()).removeRecursively();
    }
}

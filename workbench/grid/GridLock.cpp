#include "GridLock.h"

#include "AppError.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace GridFile {

QString Lock::lockPath(const QString &gridFile)
{
    return gridFile + QStringLiteral(".lock");
}

Lock::Lock(const QString &gridFile, const QString &company, const QString &period)
{
    // The lock file stays: removing it could part two openers on two files.
    m_fd = ::open(QFile::encodeName(lockPath(gridFile)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return;
    int result;
    do
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(m_fd);
        m_fd = -1;
        if (held)
            throw AppError(QStringLiteral("Firma %1, dönem %2 başka bir KORVEN'de açık. Aynı tablo iki yerde birden "
                                          "açık olursa bir satırın fişi iki kez oluşturulabilir. Lütfen önce "
                                          "diğerini kapatın.")
                               .arg(company, period));
    }
}

Lock::~Lock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

} // namespace GridFile

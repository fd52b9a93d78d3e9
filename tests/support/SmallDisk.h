#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs of the test's own, mounted on a folder inside a temporary
// folder, that the test fills up to its last pages: the file system itself
// answers "No space left on device". Mounting needs root; whyNot() says why
// a disk could not be had, for the test's skip.
class SmallDisk
{
public:
    static constexpr qint64 kPage = 4096;

    explicit SmallDisk(int kilobytes = 256)
    {
        if (::geteuid() != 0) {
            m_whyNot = QStringLiteral("mounting a small tmpfs to fill needs root");
            return;
        }
        m_root = m_temp.filePath(QStringLiteral("disk"));
        QDir().mkpath(m_root);
        const QByteArray options = QByteArrayLiteral("size=") + QByteArray::number(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_root).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
            m_whyNot = QStringLiteral("the system refused to mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (m_whyNot.isEmpty())
            ::umount2(QFile::encodeName(m_root).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_whyNot.isEmpty(); }
    const QString &whyNot() const { return m_whyNot; }
    QString path(const QString &name = QString()) const { return name.isEmpty() ? m_root : m_root + QLatin1Char('/') + name; }

    // Fills the disk with one file, then gives back `pagesLeft` pages of it.
    bool fill(int pagesLeft = 0)
    {
        const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray page(kPage, 'x');
        while (::write(fd, page.constData(), size_t(page.size())) > 0) {
        }
        const bool full = errno == ENOSPC;
        const off_t size = ::lseek(fd, 0, SEEK_END);
        const bool left = size >= pagesLeft * kPage && ::ftruncate(fd, size - pagesLeft * kPage) == 0;
        ::close(fd);
        return full && left;
    }
    // Gives every page of the filling back.
    void release() { QFile::remove(fillerPath()); }
    // Removes every file on the disk.
    void clear()
    {
        QDir(m_root).removeRecursively();
        QDir().mkpath(m_root);
    }
    // The disk's files but the filling, sorted.
    QStringList files() const
    {
        QStringList names = QDir(m_root).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

private:
    QString fillerPath() const { return path(QStringLiteral(".filler")); }

    QTemporaryDir m_temp;
    QString m_root;
    QString m_whyNot;
};

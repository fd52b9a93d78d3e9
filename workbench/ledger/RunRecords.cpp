#include "RunRecords.h"

#include "AppError.h"
#include "HostConnection.h"
#include "HostQuery.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RunRecords {

namespace {

constexpr qsizetype kIntentBlock = 512;

QString temporaryPath(const QString &path)
{
    return path + QStringLiteral(".tmp");
}

QList<QByteArray> readLines(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().split('\n');
}

QString field(const QList<QByteArray> &parts, int i)
{
    return i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString();
}

} // namespace

QString rowKey(const AdjustmentRow &row)
{
    // In cents, as the grid file keeps it: the row read back after a restart must give the same key.
    const QString amount = row.AKTUTAR ? QString::number(*row.AKTUTAR, 'f', 2) : QString();
    return QStringList{row.HESKOD, row.EDHESKOD, amount, row.BA, row.EVRAKTAR.toString(Qt::ISODate)}
        .join(QLatin1Char('\x1f'));
}

QString intentPath(const QString &gridFile)
{
    return gridFile.isEmpty() ? QString() : gridFile + QStringLiteral(".fis");
}

QString closedPath(const QString &gridFile)
{
    return gridFile.isEmpty() ? QString() : gridFile + QStringLiteral(".kapatma");
}

void removeLeftovers(const QString &gridFile)
{
    // The mark itself is whole or absent; only its temporary can be left half-written.
    if (!gridFile.isEmpty() && TextFile::abandoned(temporaryPath(closedPath(gridFile))))
        QFile::remove(temporaryPath(closedPath(gridFile)));
    if (!gridFile.isEmpty())
        TextFile::removeLeftovers(closedPath(gridFile));
}

std::optional<Intent> readIntent(const QString &path)
{
    const QList<QByteArray> lines = readLines(path);
    if (lines.size() < 2 || lines.first().isEmpty()) // absent, emptied or settled
        return std::nullopt;
    const QList<QByteArray> parts = lines.first().split('\t');
    Intent intent;
    intent.row = field(parts, 0).toInt();
    intent.reference = field(parts, 1).toInt();
    intent.line = field(parts, 2).toInt();
    intent.voucherNumber = field(parts, 3);
    intent.key = lines.size() > 1 ? QString::fromUtf8(lines.at(1)) : QString();
    return intent;
}

void writeIntent(const QString &path, const Intent &intent)
{
    if (path.isEmpty())
        return;
    const QByteArray content = QStringLiteral("%1\t%2\t%3\t%4\n%5\n")
                                   .arg(intent.row)
                                   .arg(intent.reference)
                                   .arg(intent.line)
                                   .arg(intent.voucherNumber, intent.key)
                                   .toUtf8();
    // Rewritten in place at one size, padded with blank lines, so that the
    // per-row sync writes the data alone: no size change for the file system
    // to journal. A record within a disk sector is written whole or not at all.
    const qsizetype size = std::max<qsizetype>((content.size() + kIntentBlock - 1) / kIntentBlock * kIntentBlock,
                                               QFileInfo(path).size());
    TextFile::overwrite(path, content + QByteArray(size - content.size(), '\n'));
}

void settleIntent(const QString &path)
{
    // Blanked at its size, not synced: a record brought back by a power cut
    // names a row already settled.
    if (path.isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const QByteArray blank(qsizetype(st.st_size), '\n');
        if (::pwrite(fd, blank.constData(), size_t(blank.size()), 0) != blank.size())
            (void)::ftruncate(fd, 0);
    }
    ::close(fd);
}

std::optional<Closed> readClosed(const QString &path)
{
    const QList<QByteArray> lines = readLines(path);
    if (lines.size() < 2)
        return std::nullopt;
    Closed closed;
    const QList<QByteArray> head = lines.first().split('\t');
    closed.balancingLine = field(head, 0).toInt();
    for (int i = 1; i < head.size(); ++i)
        closed.references.append(head.at(i).toInt());
    for (int i = 1; i < lines.size(); ++i)
        if (!lines.at(i).isEmpty())
            closed.keys.append(QString::fromUtf8(lines.at(i)));
    return closed;
}

void writeClosed(const QString &path, const Closed &closed)
{
    if (path.isEmpty())
        return;
    QStringList head{QString::number(closed.balancingLine)};
    for (qint32 reference : closed.references)
        head.append(QString::number(reference));
    TextFile::writeAll(path, (head.join(QLatin1Char('\t')) + QLatin1Char('\n') + closed.keys.join(QLatin1Char('\n'))
                        + QLatin1Char('\n'))
                           .toUtf8());
}

void remove(const QString &path)
{
    // A removal lost to a power cut only brings back a record the next start settles again.
    if (!path.isEmpty())
        QFile::remove(path);
}

bool hostHasLine(HostConnection &host, qint32 reference, qint32 line)
{
    HostQuery query(host, QStringLiteral("SELECT COUNT(*) AS N FROM MUHHAR WHERE MUHHARREFNO=:pREF AND MUHHARSIRANO=:pSIRA"));
    query.bind(QStringLiteral("pREF"), reference).bind(QStringLiteral("pSIRA"), line).exec();
    return query.next() && query.integer(QStringLiteral("N")) > 0;
}

} // namespace RunRecords

#include "RunRecords.h"

#include "HostConnection.h"
#include "HostQuery.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace RunRecords {

namespace {

// The journal grows by this much at a time.
constexpr qint64 kJournalBlock = 64 * 1024;

QString temporaryPath(const QString &path)
{
    return path + QStringLiteral(".tmp");
}

// The file's lines; none for a file that is not there, nothing for one that
// is there but cannot be read whole.
std::optional<QList<QByteArray>> readLines(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QList<QByteArray>();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes.split('\n');
}

QString field(const QList<QByteArray> &parts, int i)
{
    return i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString();
}

quint64 checksum(const QByteArray &bytes)
{
    quint64 h = 14695981039346656037ull;
    for (char c : bytes)
        h = (h ^ quint8(c)) * 1099511628211ull;
    return h;
}

// One line of fields, each percent-encoded, with a checksum that tells a whole line from a damaged one.
QByteArray entry(const QStringList &fields)
{
    QList<QByteArray> parts;
    for (const QString &f : fields)
        parts.append(f.toUtf8().toPercentEncoding());
    const QByteArray body = parts.join('\t');
    return body + '\t' + QByteArray::number(checksum(body), 16) + '\n';
}

// The fields of a whole line; nothing for a damaged one.
std::optional<QStringList> fieldsOf(const QByteArray &line)
{
    const qsizetype tab = line.lastIndexOf('\t');
    if (tab < 0)
        return std::nullopt;
    const QByteArray body = line.left(tab);
    bool ok = false;
    if (line.mid(tab + 1).toULongLong(&ok, 16) != checksum(body) || !ok)
        return std::nullopt;
    QStringList fields;
    for (const QByteArray &part : body.split('\t'))
        fields.append(QString::fromUtf8(QByteArray::fromPercentEncoding(part)));
    return fields;
}

QString dayText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QStringList lineFields(const VoucherWriter::Line &line)
{
    return {QString::number(line.reference), QString::number(line.number), line.account, line.text,
            QString::number(line.side), QString::number(Money::kurus(line.amount)), dayText(line.date)};
}

VoucherWriter::Line lineOf(const QStringList &f, int at)
{
    VoucherWriter::Line line;
    line.reference = f.value(at).toInt();
    line.number = f.value(at + 1).toInt();
    line.account = f.value(at + 2);
    line.text = f.value(at + 3);
    line.side = f.value(at + 4).toInt();
    line.amount = Money::lira(f.value(at + 5).toLongLong());
    line.date = QDate::fromString(f.value(at + 6), Qt::ISODate);
    return line;
}

const QString kIntentTag = QStringLiteral("P");
const QByteArray kLineTag = "\x1eL";
const QByteArray kCodeTag = "\x1eS";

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

JournalContent readJournal(const QString &path)
{
    JournalContent journal;
    journal.present = !path.isEmpty() && QFileInfo::exists(path);
    const std::optional<QList<QByteArray>> lines = readLines(path);
    // A journal that cannot be read is damaged whole: the user is told, never left unaware.
    if (!lines)
        journal.damaged = 1;
    for (const QByteArray &line : lines.value_or(QList<QByteArray>())) {
        if (line.isEmpty())
            continue;
        const std::optional<QStringList> f = fieldsOf(line);
        if (!f || f->size() != 12 || f->first() != kIntentTag) {
            ++journal.damaged;
            continue;
        }
        Intent intent;
        intent.row = f->at(1).toInt();
        intent.reference = f->at(2).toInt();
        intent.line = f->at(3).toInt();
        intent.voucherNumber = f->at(4);
        intent.specialCode = f->at(5);
        intent.content.HESKOD = f->at(6);
        intent.content.EDHESKOD = f->at(7);
        intent.content.HESADI = f->at(8);
        intent.content.BA = f->at(9);
        intent.content.AKTUTAR = Money::lira(f->at(10).toLongLong());
        intent.content.EVRAKTAR = QDate::fromString(f->at(11), Qt::ISODate);
        journal.intents.append(intent);
    }
    return journal;
}

Journal::Journal(const QString &path) : m_path(path) {}

Journal::~Journal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Journal::write(const QByteArray &bytes, qint64 at)
{
    // A write that takes less than all is a full disk.
    const ssize_t n = ::pwrite(m_fd, bytes.constData(), size_t(bytes.size()), off_t(at));
    if (n != bytes.size())
        throw TextFile::WriteError(m_path, n < 0 ? errno : ENOSPC);
    if (::fdatasync(m_fd) != 0)
        throw TextFile::WriteError(m_path, errno);
}

void Journal::append(const Intent &intent)
{
    if (m_path.isEmpty())
        return;
    if (m_fd < 0) {
        const QByteArray name = QFile::encodeName(m_path);
        const bool existed = QFileInfo::exists(m_path);
        m_created = !existed;
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0)
            throw TextFile::WriteError(m_path, errno);
        // What is there stays: the new entries go after its last one. Read
        // through the same descriptor; unread, it would be written over.
        QFile file;
        QByteArray old;
        if (file.open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            old = file.readAll();
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            ::close(m_fd);
            m_fd = -1;
            throw TextFile::WriteError(m_path, EIO);
        }
        m_size = old.size();
        qsizetype end = old.size();
        while (end > 0 && old.at(end - 1) == '\n')
            --end;
        m_end = end > 0 ? end + 1 : 0;
        if (!existed)
            TextFile::syncFolder(m_path);
    }
    const AdjustmentRow &row = intent.content;
    const QByteArray bytes = entry({kIntentTag, QString::number(intent.row), QString::number(intent.reference),
                                    QString::number(intent.line), intent.voucherNumber, intent.specialCode, row.HESKOD,
                                    row.EDHESKOD, row.HESADI, row.BA, QString::number(postedKurus(row)),
                                    dayText(row.EVRAKTAR)});
    try {
        if (m_end + bytes.size() > m_size) {
            const qint64 grown = (m_end + bytes.size() + kJournalBlock - 1) / kJournalBlock * kJournalBlock;
            write(QByteArray(grown - m_size, '\n'), m_size);
            m_size = grown;
        }
        write(bytes, m_end);
    } catch (const TextFile::WriteError &) {
        // A journal this run made and could not fill names nothing: it goes.
        if (m_created && m_end == 0) {
            ::close(m_fd);
            m_fd = -1;
            m_size = 0;
            ::unlink(QFile::encodeName(m_path).constData());
        }
        throw;
    }
    m_end += bytes.size();
}

std::optional<Closed> readClosed(const QString &path)
{
    const QList<QByteArray> lines = readLines(path).value_or(QList<QByteArray>());
    if (lines.size() < 2)
        return std::nullopt;
    Closed closed;
    const QList<QByteArray> head = lines.first().split('\t');
    closed.balancingLine = field(head, 0).toInt();
    for (int i = 1; i < head.size(); ++i)
        closed.references.append(head.at(i).toInt());
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.isEmpty())
            continue;
        if (line.startsWith(kLineTag) || line.startsWith(kCodeTag)) {
            // A damaged line makes the mark name no line: it then proves nothing.
            const std::optional<QStringList> f = fieldsOf(line.mid(kLineTag.size()));
            if (!f)
                return std::nullopt;
            if (line.startsWith(kCodeTag))
                closed.specialCode = f->value(0);
            else
                closed.lines.append(lineOf(*f, 0));
            continue;
        }
        closed.keys.append(QString::fromUtf8(line));
    }
    return closed;
}

void writeClosed(const QString &path, const Closed &closed)
{
    if (path.isEmpty())
        return;
    QStringList head{QString::number(closed.balancingLine)};
    for (qint32 reference : closed.references)
        head.append(QString::number(reference));
    QByteArray content = (head.join(QLatin1Char('\t')) + QLatin1Char('\n') + closed.keys.join(QLatin1Char('\n'))
                          + QLatin1Char('\n'))
                             .toUtf8();
    content += kCodeTag + entry({closed.specialCode});
    for (const VoucherWriter::Line &line : closed.lines)
        content += kLineTag + entry(lineFields(line));
    TextFile::writeAll(path, content);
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

#pragma once

#include "LedgerTypes.h"
#include "VoucherWriter.h"

#include <QList>
#include <QString>

#include <optional>

class HostConnection;

// What the runs keep beside the company's grid file. The host's commit and
// the grid file's write cannot be one step, so a posting run journals each
// row before its commit, and a closing run marks the lines it wrote before
// its commit; the host's lines, by their content, then tell whether the
// commit happened.
namespace RunRecords {

// A row as the closing mark names it: what it posts, not where it stands (the
// difference in cents, as the grid file holds it).
QString rowKey(const AdjustmentRow &row);

// One row of a posting run: the row, what it posts (account, adjustment
// account, text, side, difference in whole kuruş, voucher date), and where
// its lines went.
struct Intent
{
    int row = -1;
    AdjustmentRow content;
    qint32 reference = 0;
    qint32 line = 0; // the first of its two lines
    QString voucherNumber;
    QString specialCode;
};

// A journal as read back: its whole entries, and how many lines of it could
// not be read (cut, zero-filled, written by an earlier version).
struct JournalContent
{
    bool present = false;
    QList<Intent> intents;
    int damaged = 0;
};

// The posting run's journal: one entry per row, on disk before the row's
// commit. The file grows in blocks of blank lines, so that each entry's sync
// writes data alone, with no size change for the file system to journal.
class Journal
{
public:
    explicit Journal(const QString &path); // empty path: nothing is kept
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    void append(const Intent &intent);

private:
    void write(const QByteArray &bytes, qint64 at);

    QString m_path;
    int m_fd = -1;
    qint64 m_end = 0;  // where the next entry goes
    qint64 m_size = 0; // the file's size, blank blocks included
    bool m_created = false;
};

// The closing run's mark: its vouchers, every line it wrote (with the special
// code they carry) and the rows it closed. A mark of an earlier version has
// no lines.
struct Closed
{
    QList<qint32> references;
    qint32 balancingLine = 0;
    QStringList keys;
    QString specialCode;
    QList<VoucherWriter::Line> lines;
};

QString intentPath(const QString &gridFile);
QString closedPath(const QString &gridFile);
// Removes what a run killed while writing a record left beside the grid file.
void removeLeftovers(const QString &gridFile);

// Empty path: nothing to read or write.
JournalContent readJournal(const QString &path);
std::optional<Closed> readClosed(const QString &path);
void writeClosed(const QString &path, const Closed &closed);
void remove(const QString &path);

// Whether the host holds the line (reference, line number).
bool hostHasLine(HostConnection &host, qint32 reference, qint32 line);

} // namespace RunRecords

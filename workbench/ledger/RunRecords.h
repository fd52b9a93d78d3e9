#pragma once

#include "LedgerTypes.h"

#include <QList>
#include <QString>

#include <optional>

class HostConnection;

// What the runs keep beside the company's grid file. The host's commit and
// the grid file's write cannot be one step, so a posting run writes its
// intent to disk before each commit, and a closing run marks the rows it
// closed before its commit; the host then tells whether the commit happened.
namespace RunRecords {

// A row as the records name it: what it posts, not where it stands (the
// difference in cents, as the grid file holds it).
QString rowKey(const AdjustmentRow &row);

// The posting run's intent for one row: the row and the first of its lines.
struct Intent
{
    int row = -1;
    QString key;
    qint32 reference = 0;
    qint32 line = 0;
    QString voucherNumber;
};

// The closing run's mark: its vouchers, its balancing line and the rows it closed.
struct Closed
{
    QList<qint32> references;
    qint32 balancingLine = 0;
    QStringList keys;
};

QString intentPath(const QString &gridFile);
QString closedPath(const QString &gridFile);
// Removes what a run killed while writing a record left beside the grid file.
void removeLeftovers(const QString &gridFile);

// Empty path: nothing to read or write.
std::optional<Intent> readIntent(const QString &path);
void writeIntent(const QString &path, const Intent &intent);
// The row's flag is stored: the record is emptied, to be removed at the run's end.
void settleIntent(const QString &path);
std::optional<Closed> readClosed(const QString &path);
void writeClosed(const QString &path, const Closed &closed);
void remove(const QString &path);

// Whether the host holds the line (reference, line number).
bool hostHasLine(HostConnection &host, qint32 reference, qint32 line);

} // namespace RunRecords

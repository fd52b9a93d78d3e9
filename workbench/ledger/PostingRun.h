#pragma once

#include "LedgerTypes.h"

#include <QSet>

class HostConnection;
class HostLines;

// "Fiş Oluştur" and "[x]". Each posted row is one transaction: its header
// when one is due, both counters, its two lines, their monthly totals and the
// header's totals commit together or not at all.
class PostingRun
{
public:
    PostingRun(HostConnection &host, AdjustmentGrid &grid, LedgerWorkbench &workbench, LedgerState &state);

    // Posts every row that names both accounts and is not flagged, flags every
    // row it passes, locks the grid and reports. Due rows whose lines the host
    // already holds are named in one question first. A failure is thrown: the
    // rows before stay posted and flagged, the failing row leaves nothing
    // behind and it and the rows after it stay unflagged.
    // Each row is journalled beside the grid file before its commit; the grid
    // files are written once, when the run ends or stops, and the journal is
    // then removed.
    void run();
    // Settles the journal an interrupted run left: a row whose lines the host
    // holds, with their content, is flagged; any other stays due. Tells the
    // user (log line and message); nothing when no journal is left.
    void reconcile();
    // Clears every row's posted flag and unlocks the grid; touches no host table.
    void clearPosted();

private:
    struct OpenVoucher
    {
        qint32 reference = 0;
        QString number;
        qint32 first = 0; // the first line this run wrote into it
        qint32 last = 0;  // the last
    };

    void settle(HostLines *held);
    QSet<int> askAboutPosted(HostLines &held);
    void checkOpenVoucher(const OpenVoucher &open);
    void storeFlags(const QString &journalPath);

    HostConnection &m_host;
    AdjustmentGrid &m_grid;
    LedgerWorkbench &m_workbench;
    LedgerState &m_state;
};

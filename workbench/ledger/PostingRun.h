#pragma once

#include "LedgerTypes.h"

class HostConnection;

// "Fiş Oluştur" and "[x]". Each posted row is one transaction: its header
// when one is due, both counters, its two lines, their monthly totals and the
// header's totals commit together or not at all.
class PostingRun
{
public:
    PostingRun(HostConnection &host, AdjustmentGrid &grid, LedgerWorkbench &workbench, LedgerState &state);

    // Posts every row that names both accounts and is not flagged, flags every
    // row it passes, locks the grid and reports. A failure is thrown: the rows
    // before stay posted and flagged, the failing row leaves nothing behind and
    // it and the rows after it stay unflagged.
    // A row's intent (its grid row and its first line) is on disk before its
    // commit and is removed once its flag is stored.
    void run();
    // Settles the intent an interrupted run left: the host holds the row's
    // lines → the row is flagged; it does not → the record is dropped. Tells
    // the user (log line and message) either way; nothing when no record is left.
    void reconcile();
    // Clears every row's posted flag and unlocks the grid; touches no host table.
    void clearPosted();

private:
    HostConnection &m_host;
    AdjustmentGrid &m_grid;
    LedgerWorkbench &m_workbench;
    LedgerState &m_state;
};

#pragma once

#include "LedgerTypes.h"
#include "RunRecords.h"

class HostConnection;

// "Kapatma Hesabı": a closing line for every posted row and, in the voucher
// written last, the balancing line on the closing account of the settings.
// The whole run is one transaction: all its vouchers commit, or none.
class ClosingRun
{
public:
    ClosingRun(HostConnection &host, AdjustmentGrid &grid, LedgerWorkbench &workbench, LedgerState &state);

    // Asks first, and again when these rows were closed before (the mark
    // beside the grid file names them and the host holds its vouchers);
    // changes no row. When no row qualifies it writes nothing and says so.
    // A failure is thrown and leaves nothing of the run behind.
    void run();
    // Drops a mark whose vouchers the host does not hold (a run that died before its commit).
    void reconcile();

private:
    bool closedBefore(const QStringList &keys);
    bool valid(const RunRecords::Closed &closed);

    HostConnection &m_host;
    AdjustmentGrid &m_grid;
    LedgerWorkbench &m_workbench;
    LedgerState &m_state;
};

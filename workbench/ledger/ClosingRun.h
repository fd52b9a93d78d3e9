#pragma once

#include "LedgerTypes.h"

class HostConnection;

// "Kapatma Hesabı": a closing line for every posted row and, in the voucher
// written last, the balancing line on the closing account of the settings.
// Each closed row is one transaction; the last one carries the balancing line.
class ClosingRun
{
public:
    ClosingRun(HostConnection &host, AdjustmentGrid &grid, LedgerWorkbench &workbench, LedgerState &state);

    // Asks first; changes no row. When no row qualifies it writes nothing and
    // says so. A failure is thrown, leaving the rows closed before it in place.
    void run();

private:
    HostConnection &m_host;
    AdjustmentGrid &m_grid;
    LedgerWorkbench &m_workbench;
    LedgerState &m_state;
};

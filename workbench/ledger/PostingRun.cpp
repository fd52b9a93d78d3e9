#include "PostingRun.h"

#include "HostConnection.h"
#include "RunSupport.h"
#include "VoucherWriter.h"

PostingRun::PostingRun(HostConnection &host, AdjustmentGrid &grid, LedgerWorkbench &workbench, LedgerState &state)
    : m_host(host), m_grid(grid), m_workbench(workbench), m_state(state)
{
}

void PostingRun::run()
{
    m_state.postedCount = 0;
    bool headerDue = true;
    m_grid.storeCurrent();
    RunWaitCursor wait(m_workbench);

    for (int i = 0; i < m_grid.rowCount(); ++i) {
        const AdjustmentRow row = m_grid.row(i);
        if (namesBothAccounts(row) && !row.Sec) {
            const bool single = m_workbench.singleVoucher();
            writeRowInTransaction(m_host, m_workbench, m_state, row, !single || headerDue, [&](VoucherWriter &writer) {
                writer.MuhHarInsert(row);
                writer.MuhMizanIsle();
            });
            if (single)
                headerDue = false;
            ++m_state.postedCount;
        }
        m_grid.setPosted(i, true);
    }

    wait.release();
    m_grid.setLocked(true);
    m_workbench.addLogLine(QStringLiteral("Toplam:") + QString::number(m_state.postedCount)
                           + QStringLiteral(" Fiş Oluşturuldu."));
    m_workbench.showMessage(QStringLiteral("İşlem Tamamlandı!") + QLatin1Char('\r') + hostCheckReminder());
    m_workbench.addLogLine(QStringLiteral("İşlem Tamamlandı."));
}

void PostingRun::clearPosted()
{
    {
        RunWaitCursor wait(m_workbench);
        for (int i = 0; i < m_grid.rowCount(); ++i)
            m_grid.setPosted(i, false);
    }
    m_grid.setLocked(false);
}

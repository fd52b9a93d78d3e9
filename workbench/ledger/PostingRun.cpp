#include "PostingRun.h"

#include "HostConnection.h"
#include "RunRecords.h"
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
    // A record left by an earlier run is settled before this run writes its own.
    reconcile();
    RunWaitCursor wait(m_workbench);
    const QString intentPath = RunRecords::intentPath(m_workbench.gridFileName());
    LeftOutRows leftOut(QStringLiteral("fişe alınmadı"));

    for (int i = 0; i < m_grid.rowCount(); ++i) {
        const AdjustmentRow row = m_grid.row(i);
        // Left unflagged: it posts once its index is there.
        if (namesBothAccounts(row) && !row.Sec && leftOut.leaveOut(i, row))
            continue;
        bool recorded = false;
        if (namesBothAccounts(row) && !row.Sec) {
            const bool single = m_workbench.singleVoucher();
            inTransaction(m_host, m_state, [&](LedgerState &work) {
                const qint32 line = writeRow(m_host, m_workbench, work, row, !single || headerDue, [&](VoucherWriter &writer) {
                    writer.MuhHarInsert(row);
                    writer.MuhMizanIsle();
                });
                // On disk before the commit: a crash from here until the row's flag
                // is in the grid file is settled by reconcile().
                RunRecords::writeIntent(intentPath, {i, RunRecords::rowKey(row), work.voucherReference, line,
                                                     work.voucherNumber});
                recorded = true;
            });
            logVoucher(m_workbench, m_state.voucherNumber);
            if (single)
                headerDue = false;
            ++m_state.postedCount;
        }
        m_grid.setPosted(i, true);
        if (recorded)
            RunRecords::settleIntent(intentPath);
    }
    RunRecords::remove(intentPath);

    wait.release();
    m_grid.setLocked(true);
    leftOut.log(m_workbench);
    m_workbench.addLogLine(QStringLiteral("Toplam:") + QString::number(m_state.postedCount)
                           + QStringLiteral(" Fiş Oluşturuldu."));
    m_workbench.showMessage(QStringLiteral("İşlem Tamamlandı!") + leftOut.note() + QLatin1Char('\r') + hostCheckReminder());
    m_workbench.addLogLine(QStringLiteral("İşlem Tamamlandı."));
}

void PostingRun::reconcile()
{
    const QString path = RunRecords::intentPath(m_workbench.gridFileName());
    const std::optional<RunRecords::Intent> intent = RunRecords::readIntent(path);
    if (!intent) {
        RunRecords::remove(path); // an emptied record: its row was settled
        return;
    }

    // The row where it stood, else the first unflagged row that posts the same.
    int index = -1;
    if (intent->row >= 0 && intent->row < m_grid.rowCount() && RunRecords::rowKey(m_grid.row(intent->row)) == intent->key)
        index = intent->row;
    for (int i = 0; index < 0 && i < m_grid.rowCount(); ++i) {
        const AdjustmentRow row = m_grid.row(i);
        if (!row.Sec && RunRecords::rowKey(row) == intent->key)
            index = i;
    }

    QString text;
    if (RunRecords::hostHasLine(m_host, intent->reference, intent->line)) {
        if (index < 0) {
            text = QStringLiteral("Yarıda kalan fiş oluşturma: %1 numaralı fiş kaydedilmiş, ama satırı tabloda "
                                  "bulunamadı. Lütfen satırları kontrol edin.")
                       .arg(intent->voucherNumber);
        } else if (m_grid.row(index).Sec) {
            // Killed after the flag was stored: nothing to mend.
            RunRecords::remove(path);
            return;
        } else {
            m_grid.setPosted(index, true);
            text = QStringLiteral("Yarıda kalan fiş oluşturma: %1. satır %2 numaralı fişle kaydedilmiş; "
                                  "satır fişi oluşturulmuş olarak işaretlendi.")
                       .arg(index + 1)
                       .arg(intent->voucherNumber);
        }
    } else {
        text = QStringLiteral("Yarıda kalan fiş oluşturma: %1. satırın fişi kaydedilmemiş; satır yeniden "
                              "oluşturulabilir.")
                   .arg((index < 0 ? intent->row : index) + 1);
    }
    RunRecords::remove(path);
    m_workbench.addLogLine(text);
    m_workbench.showMessage(text);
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

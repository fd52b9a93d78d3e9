#include "ClosingRun.h"

#include "HostConnection.h"
#include "RunSupport.h"
#include "VoucherWriter.h"

#include <QVector>

ClosingRun::ClosingRun(HostConnection &host, AdjustmentGrid &grid, LedgerWorkbench &workbench, LedgerState &state)
    : m_host(host), m_grid(grid), m_workbench(workbench), m_state(state)
{
}

void ClosingRun::run()
{
    const QChar cr = QLatin1Char('\r');
    if (!m_workbench.confirm(QStringLiteral("Dikkat"), QStringLiteral("698 li hesapların Kapatma fişini oluşturur.") + cr
                                                           + QStringLiteral("Sabitlerdeki Kapatma hesabını kullanır.") + cr
                                                           + QStringLiteral("İşlemi Başlatmak istiyor musunuz?")))
        return;

    bool headerDue = true;
    m_grid.storePending();
    RunWaitCursor wait(m_workbench);

    QVector<int> qualifying;
    for (int i = 0; i < m_grid.rowCount(); ++i) {
        const AdjustmentRow row = m_grid.row(i);
        if (namesBothAccounts(row) && row.Sec)
            qualifying.append(i);
    }
    if (qualifying.isEmpty()) {
        wait.release();
        m_workbench.showMessage(QStringLiteral("Kapatılacak satır bulunamadı: kapatma fişi oluşturulmadı."));
        return;
    }
    const QDate lastRowDate = m_grid.row(m_grid.rowCount() - 1).EVRAKTAR;

    for (qsizetype k = 0; k < qualifying.size(); ++k) {
        const AdjustmentRow row = m_grid.row(qualifying.at(k));
        const bool single = m_workbench.singleVoucher();
        const bool last = k == qualifying.size() - 1;
        writeRowInTransaction(m_host, m_workbench, m_state, row, !single || headerDue, [&](VoucherWriter &writer) {
            writer.MUHKapatmaYap(row);
            writer.MuhMizanIsle();
            // The balancing line commits with the last closed row, so the last
            // voucher is never left without it.
            if (last) {
                writer.KapatSONU(lastRowDate);
                writer.MuhMizanIsle();
            }
        });
        if (single)
            headerDue = false;
    }

    wait.release();
    m_workbench.showMessage(QStringLiteral("Kapat İşlemi Tamamlandı!") + cr + hostCheckReminder());
}

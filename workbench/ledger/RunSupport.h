#pragma once

#include "HostConnection.h"
#include "LedgerTypes.h"
#include "VoucherWriter.h"

// Shows the SQL-wait cursor while a run lasts, and the default one again
// however the run ends.
class RunWaitCursor
{
public:
    explicit RunWaitCursor(LedgerWorkbench &workbench) : m_workbench(workbench) { m_workbench.setWaitCursor(true); }
    ~RunWaitCursor() { release(); }
    RunWaitCursor(const RunWaitCursor &) = delete;
    RunWaitCursor &operator=(const RunWaitCursor &) = delete;

    void release()
    {
        if (m_on) {
            m_on = false;
            m_workbench.setWaitCursor(false);
        }
    }

private:
    LedgerWorkbench &m_workbench;
    bool m_on = true;
};

// A row names both accounts; the texts count as they stand, blanks included.
inline bool namesBothAccounts(const AdjustmentRow &row)
{
    return !row.HESKOD.isEmpty() && !row.EDHESKOD.isEmpty();
}

// The reminder both runs end with.
inline QString hostCheckReminder()
{
    return QStringLiteral("Lütfen işlemlerin sonunda MUHASEBE-Servis-Dosya İşlemleri-KART-HAREKET Kontrolu yapmayı unutmayın!");
}

// Writes one grid row in one transaction: the voucher header when one is due,
// what `lines` writes, the monthly totals and the header totals. The unit-wide
// state follows only what was committed; the log names the voucher after it.
template <typename Lines>
void writeRowInTransaction(HostConnection &host, LedgerWorkbench &workbench, LedgerState &state,
                           const AdjustmentRow &row, bool headerDue, Lines lines)
{
    LedgerState work = state;
    VoucherWriter writer(host, workbench, work);
    HostTransaction transaction(host);
    if (headerDue)
        writer.MuhFisInsert(row);
    lines(writer);
    writer.syncHeaderTotals();
    transaction.commit();
    state = work;
    workbench.addLogLine(state.voucherNumber + QStringLiteral(" MAHSUP Fişi Oluşturuldu."));
}

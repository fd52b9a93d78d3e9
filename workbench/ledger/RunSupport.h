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

// Runs body on a copy of the state inside one transaction; the state follows
// only once the transaction has committed.
template <typename Body>
void inTransaction(HostConnection &host, LedgerState &state, Body body)
{
    LedgerState work = state;
    HostTransaction transaction(host);
    body(work);
    transaction.commit();
    state = work;
}

// One grid row's writes: the voucher header when one is due, what `lines`
// writes, then the header's totals. Returns the row's first line number.
template <typename Lines>
qint32 writeRow(HostConnection &host, LedgerWorkbench &workbench, LedgerState &work, const AdjustmentRow &row,
                bool headerDue, Lines lines)
{
    VoucherWriter writer(host, workbench, work);
    if (headerDue)
        writer.MuhFisInsert(row);
    lines(writer);
    writer.syncHeaderTotals();
    return writer.firstLine();
}

inline void logVoucher(LedgerWorkbench &workbench, const QString &voucherNumber)
{
    workbench.addLogLine(voucherNumber + QStringLiteral(" MAHSUP Fişi Oluşturuldu."));
}

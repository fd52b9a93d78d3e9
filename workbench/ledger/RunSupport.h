#pragma once

#include "LedgerTypes.h"

// Shows the SQL-wait cursor while a run lasts, and the default one again
// however the run ends.
class WaitCursor
{
public:
    explicit WaitCursor(LedgerWorkbench &workbench) : m_workbench(workbench) { m_workbench.setWaitCursor(true); }
    ~WaitCursor() { release(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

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

#pragma once

#include "HostConnection.h"
#include "LedgerTypes.h"
#include "VoucherWriter.h"

#include <QStringList>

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

// The row's coefficient could be computed from the index table.
inline bool coefficientComputed(const AdjustmentRow &row)
{
    return row.coefficientGap.isEmpty();
}

// Rows a run leaves out because their coefficient cannot be computed: they
// would post a zero or stale coefficient. Each is named, with the index months
// it lacks, in the run's log and message.
class LeftOutRows
{
public:
    // `what` says what the row missed ("fişe alınmadı").
    explicit LeftOutRows(QString what) : m_what(std::move(what)) {}

    // True, and the row noted, when its coefficient cannot be computed.
    bool leaveOut(int index, const AdjustmentRow &row)
    {
        if (coefficientComputed(row))
            return false;
        m_rows << QStringLiteral("%1. satır (%2): %3").arg(index + 1).arg(row.HESKOD, row.coefficientGap);
        return true;
    }
    void log(LedgerWorkbench &workbench) const
    {
        for (const QString &row : m_rows)
            workbench.addLogLine(QStringLiteral("KATSAYI hesaplanamadı, ") + m_what + QStringLiteral(": ") + row);
    }
    // The lines for the run's message, each after a carriage return; empty when none.
    QString note() const
    {
        if (m_rows.isEmpty())
            return {};
        const QChar cr = QLatin1Char('\r');
        return cr + QStringLiteral("KATSAYI hesaplanamayan satırlar ") + m_what + QLatin1Char(':') + cr
               + m_rows.join(cr);
    }

private:
    QString m_what;
    QStringList m_rows;
};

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

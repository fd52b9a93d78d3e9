#include "ClosingRun.h"

#include "HostConnection.h"
#include "HostLines.h"
#include "RunRecords.h"
#include "RunSupport.h"
#include "VoucherWriter.h"

#include <QSet>
#include <QVector>

#include <algorithm>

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

    m_grid.storePending();

    QVector<int> qualifying;
    QStringList keys;
    LeftOutRows leftOut(QStringLiteral("kapatma fişine alınmadı"));
    for (int i = 0; i < m_grid.rowCount(); ++i) {
        const AdjustmentRow row = m_grid.row(i);
        if (namesBothAccounts(row) && row.Sec && !leftOut.leaveOut(i, row)) {
            qualifying.append(i);
            keys.append(RunRecords::rowKey(row));
        }
    }
    if (qualifying.isEmpty()) {
        leftOut.log(m_workbench);
        m_workbench.showMessage(QStringLiteral("Kapatılacak satır bulunamadı: kapatma fişi oluşturulmadı.") + leftOut.note());
        return;
    }
    if (closedBefore(keys)
        && !m_workbench.confirm(QStringLiteral("Dikkat"),
                                QStringLiteral("Kapatma fişi bu satırlar için zaten oluşturuldu.") + cr
                                    + QStringLiteral("Yeniden oluşturulursa aynı satırlar ikinci kez kapatılır.") + cr
                                    + QStringLiteral("Yine de oluşturmak istiyor musunuz?")))
        return;

    RunWaitCursor wait(m_workbench);
    const QDate lastRowDate = m_grid.row(m_grid.rowCount() - 1).EVRAKTAR;
    const QString closedPath = RunRecords::closedPath(m_workbench.gridFileName());
    QStringList numbers;
    try {
        // The whole run commits at once, so a failed run leaves nothing to close twice.
        inTransaction(m_host, m_state, [&](LedgerState &work) {
            RunRecords::Closed closed{{}, 0, keys, m_workbench.specialCode(), {}};
            bool headerDue = true;
            for (qsizetype k = 0; k < qualifying.size(); ++k) {
                const AdjustmentRow row = m_grid.row(qualifying.at(k));
                const bool single = m_workbench.singleVoucher();
                const bool last = k == qualifying.size() - 1;
                writeRow(m_host, m_workbench, work, row, !single || headerDue, [&](VoucherWriter &writer) {
                    writer.MUHKapatmaYap(row);
                    writer.MuhMizanIsle();
                    if (last) {
                        writer.KapatSONU(lastRowDate);
                        writer.MuhMizanIsle();
                        closed.balancingLine = work.carry.line;
                    }
                    closed.lines.append(writer.written());
                });
                if (single)
                    headerDue = false;
                numbers.append(work.voucherNumber);
                if (closed.references.isEmpty() || closed.references.last() != work.voucherReference)
                    closed.references.append(work.voucherReference);
            }
            // On disk before the commit; the host tells later whether the commit happened.
            RunRecords::writeClosed(closedPath, closed);
        });
    } catch (...) {
        RunRecords::remove(closedPath);
        throw;
    }
    for (const QString &number : std::as_const(numbers))
        logVoucher(m_workbench, number);
    leftOut.log(m_workbench);

    wait.release();
    m_workbench.showMessage(QStringLiteral("Kapat İşlemi Tamamlandı!") + leftOut.note() + cr + hostCheckReminder());
}

bool ClosingRun::closedBefore(const QStringList &keys)
{
    const QString path = RunRecords::closedPath(m_workbench.gridFileName());
    const std::optional<RunRecords::Closed> closed = RunRecords::readClosed(path);
    if (!closed)
        return false;
    if (!valid(*closed)) {
        RunRecords::remove(path);
        return false;
    }
    // One lookup a row: a list searched for each key would cost rows × marked rows.
    const QSet<QString> marked(closed->keys.cbegin(), closed->keys.cend());
    return std::any_of(keys.cbegin(), keys.cend(), [&](const QString &key) { return marked.contains(key); });
}

bool ClosingRun::valid(const RunRecords::Closed &closed)
{
    if (closed.lines.isEmpty()) // an earlier version's mark names its balancing line alone
        return !closed.references.isEmpty()
               && RunRecords::hostHasLine(m_host, closed.references.last(), closed.balancingLine);
    // Its rows count as closed only while the host holds every line it wrote, as written.
    const HostLines held(m_host, closed.specialCode);
    for (const VoucherWriter::Line &line : closed.lines)
        if (!held.holds(line.reference, 0, {line}))
            return false;
    return true;
}

void ClosingRun::reconcile()
{
    const QString path = RunRecords::closedPath(m_workbench.gridFileName());
    if (const std::optional<RunRecords::Closed> closed = RunRecords::readClosed(path); closed && !valid(*closed))
        RunRecords::remove(path);
}

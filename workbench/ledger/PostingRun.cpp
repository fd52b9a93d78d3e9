#include "PostingRun.h"

#include "AppError.h"
#include "HostConnection.h"
#include "HostLines.h"
#include "HostQuery.h"
#include "RunRecords.h"
#include "RunSupport.h"
#include "VoucherWriter.h"

#include <QHash>

#include <optional>

namespace {

// Whether the open voucher is as the run left it: its header with the totals
// the run gave it, its lines from the run's first to its last and none above.
// Each an index lookup, so that the check costs the same at every row.
const char kOpenVoucher[] =
    "SELECT F.MUHFISBORCTOP AS B,F.MUHFISALACAKTOP AS A,"
    "(SELECT MIN(MUHHARSIRANO) FROM MUHHAR WHERE MUHHARREFNO=:pREF1 AND MUHHARSIRANO>=:pFIRST) AS LO,"
    "(SELECT MAX(MUHHARSIRANO) FROM MUHHAR WHERE MUHHARREFNO=:pREF2) AS HI "
    "FROM MUHFIS F WHERE F.MUHFISREFNO=:pREF AND F.MUHFISNO=:pNO";

// At most this many rows are named in a message; the rest are counted.
constexpr int kNamed = 10;

QString listed(const QStringList &items, const QString &separator, const QString &more = QStringLiteral("satır"))
{
    QStringList shown = items.mid(0, kNamed);
    if (items.size() > kNamed)
        shown.append(QStringLiteral("… ve %1 %2 daha").arg(items.size() - kNamed).arg(more));
    return shown.join(separator);
}

// "3. satır", "1., 2., 5. satırlar" (at most kNamed, then the count).
QString rowNumbers(const QList<int> &rows)
{
    QStringList numbers;
    for (int row : rows.mid(0, kNamed))
        numbers.append(QStringLiteral("%1.").arg(row + 1));
    if (rows.size() > kNamed)
        numbers.append(QStringLiteral("… (toplam %1)").arg(rows.size()));
    return numbers.join(QStringLiteral(", ")) + (rows.size() == 1 ? QStringLiteral(" satır") : QStringLiteral(" satırlar"));
}

} // namespace

PostingRun::PostingRun(HostConnection &host, AdjustmentGrid &grid, LedgerWorkbench &workbench, LedgerState &state)
    : m_host(host), m_grid(grid), m_workbench(workbench), m_state(state)
{
}

void PostingRun::run()
{
    m_state.postedCount = 0;
    bool headerDue = true;
    m_grid.storeCurrent();
    // The run's one read of the host's lines: what an interrupted run left is
    // settled by it, and the rows already posted are found by it.
    const QString specialCode = m_workbench.specialCode();
    HostLines held(m_host, specialCode);
    settle(&held);
    const QSet<int> skipped = askAboutPosted(held);

    RunWaitCursor wait(m_workbench);
    const QString journalPath = RunRecords::intentPath(m_workbench.gridFileName());
    RunRecords::Journal journal(journalPath);
    OpenVoucher open;
    LeftOutRows leftOut(QStringLiteral("fişe alınmadı"));
    try {
        for (int i = 0; i < m_grid.rowCount(); ++i) {
            const AdjustmentRow row = m_grid.row(i);
            const bool due = namesBothAccounts(row) && !row.Sec;
            // Left unflagged: it posts once its index is there.
            if (due && leftOut.leaveOut(i, row))
                continue;
            if (due && !skipped.contains(i)) {
                const bool single = m_workbench.singleVoucher();
                qint32 line = 0;
                inTransaction(m_host, m_state, [&](LedgerState &work) {
                    if (single && !headerDue)
                        checkOpenVoucher(open);
                    line = writeRow(m_host, m_workbench, work, row, !single || headerDue, [&](VoucherWriter &writer) {
                        writer.MuhHarInsert(row);
                        writer.MuhMizanIsle();
                    });
                    // On disk before the commit: the host's lines then tell whether it happened.
                    journal.append({i, row, work.voucherReference, line, work.voucherNumber, specialCode});
                });
                logVoucher(m_workbench, m_state.voucherNumber);
                if (single) {
                    if (headerDue)
                        open = {m_state.voucherReference, m_state.voucherNumber, line, line};
                    open.last = line + 1;
                    headerDue = false;
                }
                ++m_state.postedCount;
            }
            m_grid.setPosted(i, true);
        }
    } catch (...) {
        // The rows passed keep their flags; when even that store fails, the journal keeps them.
        try {
            storeFlags(journalPath);
        } catch (...) {
        }
        throw;
    }
    storeFlags(journalPath);

    wait.release();
    m_grid.setLocked(true);
    leftOut.log(m_workbench);
    m_workbench.addLogLine(QStringLiteral("Toplam:") + QString::number(m_state.postedCount)
                           + QStringLiteral(" Fiş Oluşturuldu."));
    m_workbench.showMessage(QStringLiteral("İşlem Tamamlandı!") + leftOut.note() + QLatin1Char('\r') + hostCheckReminder());
    m_workbench.addLogLine(QStringLiteral("İşlem Tamamlandı."));
}

void PostingRun::storeFlags(const QString &journalPath)
{
    if (m_grid.rowCount() > 0)
        m_grid.storeCurrent();
    RunRecords::remove(journalPath);
}

void PostingRun::checkOpenVoucher(const OpenVoucher &open)
{
    HostQuery query(m_host, QString::fromLatin1(kOpenVoucher));
    query.bind(QStringLiteral("pREF1"), open.reference)
        .bind(QStringLiteral("pFIRST"), open.first)
        .bind(QStringLiteral("pREF2"), open.reference)
        .bind(QStringLiteral("pREF"), open.reference)
        .bind(QStringLiteral("pNO"), open.number)
        .exec();
    if (query.next() && Money::kurus(query.number(QStringLiteral("B"))) == m_state.headerDebit
        && Money::kurus(query.number(QStringLiteral("A"))) == m_state.headerCredit
        && query.integer(QStringLiteral("LO")) == open.first && query.integer(QStringLiteral("HI")) == open.last)
        return;
    throw AppError(QStringLiteral("%1 numaralı fiş bu işlemin bıraktığı gibi değil: fiş silinmiş ya da başka bir "
                                  "program fişe satır eklemiş veya fişten satır silmiş. Fiş oluşturma durduruldu; "
                                  "kalan satırların fişi oluşturulmadı. Lütfen fişi muhasebede kontrol edin.")
                       .arg(open.number));
}

QSet<int> PostingRun::askAboutPosted(HostLines &held)
{
    // The flagged rows answer for their own lines first: a due row just like
    // one of them is still due. One pair of lines answers for one row.
    for (int i = 0; i < m_grid.rowCount(); ++i)
        if (const AdjustmentRow row = m_grid.row(i); namesBothAccounts(row) && row.Sec)
            held.claim(row);
    QList<int> found;
    QStringList vouchers; // in the order first met
    QHash<QString, QList<int>> rowsOf;
    for (int i = 0; i < m_grid.rowCount(); ++i) {
        const AdjustmentRow row = m_grid.row(i);
        if (!namesBothAccounts(row) || row.Sec)
            continue;
        if (const std::optional<QString> number = held.claim(row)) {
            found.append(i);
            if (!rowsOf.contains(*number))
                vouchers.append(*number);
            rowsOf[*number].append(i);
        }
    }
    if (found.isEmpty())
        return {};
    QStringList named;
    for (const QString &number : std::as_const(vouchers))
        named.append(QStringLiteral("%1 numaralı fiş: %2").arg(number, rowNumbers(rowsOf.value(number))));
    const QChar cr = QLatin1Char('\r');
    if (m_workbench.confirm(QStringLiteral("Dikkat"),
                            QStringLiteral("Bu satırların fişi muhasebede zaten var:") + cr
                                + listed(named, QString(cr), QStringLiteral("fiş"))
                                + cr + QStringLiteral("Yeniden oluşturulursa aynı satırlar ikinci kez kaydedilir.") + cr
                                + QStringLiteral("Yine de oluşturmak istiyor musunuz? (Hayır: oluşturulmaz, satırlar "
                                                 "fişi oluşturulmuş olarak işaretlenir.)")))
        return {};
    m_workbench.addLogLine(QStringLiteral("%1 satırın fişi muhasebede zaten vardı; satırlar fişi oluşturulmuş olarak "
                                          "işaretlendi.")
                               .arg(found.size()));
    return QSet<int>(found.cbegin(), found.cend());
}

void PostingRun::reconcile()
{
    settle(nullptr);
}

void PostingRun::settle(HostLines *held)
{
    const QString path = RunRecords::intentPath(m_workbench.gridFileName());
    const RunRecords::JournalContent journal = RunRecords::readJournal(path);
    if (!journal.present)
        return;

    std::optional<HostLines> own;
    auto linesFor = [&](const QString &code) -> HostLines & {
        if (held && held->specialCode() == code)
            return *held;
        if (!own || own->specialCode() != code)
            own.emplace(m_host, code);
        return *own;
    };
    QSet<int> used;
    // The row where it stood, else the first row not yet settled that posts the same, unflagged first.
    auto locate = [&](const RunRecords::Intent &intent) {
        const QString key = HostLines::postingKey(intent.content);
        auto fits = [&](int i) { return !used.contains(i) && HostLines::postingKey(m_grid.row(i)) == key; };
        if (intent.row >= 0 && intent.row < m_grid.rowCount() && fits(intent.row))
            return intent.row;
        for (bool flagged : {false, true})
            for (int i = 0; i < m_grid.rowCount(); ++i)
                if (m_grid.row(i).Sec == flagged && fits(i))
                    return i;
        return -1;
    };

    QStringList flagged;
    QStringList parts;
    for (const RunRecords::Intent &intent : journal.intents) {
        const auto lines = VoucherWriter::rowLines(intent.content);
        const int index = locate(intent);
        if (!linesFor(intent.specialCode).holds(intent.reference, intent.line, {lines[0], lines[1]})) {
            parts.append(QStringLiteral("Yarıda kalan fiş oluşturma: %1. satırın fişi kaydedilmemiş; satır yeniden "
                                        "oluşturulabilir.")
                             .arg((index < 0 ? intent.row : index) + 1));
            continue;
        }
        if (index < 0) {
            parts.append(QStringLiteral("Yarıda kalan fiş oluşturma: %1 numaralı fiş kaydedilmiş, ama satırı tabloda "
                                        "bulunamadı. Lütfen satırları kontrol edin.")
                             .arg(intent.voucherNumber));
            continue;
        }
        used.insert(index);
        if (m_grid.row(index).Sec)
            continue; // killed after its flag was stored: nothing to mend
        m_grid.setPosted(index, true);
        flagged.append(QStringLiteral("%1. satır %2").arg(index + 1).arg(intent.voucherNumber));
    }
    if (flagged.size() == 1)
        parts.prepend(QStringLiteral("Yarıda kalan fiş oluşturma: %1 numaralı fişle kaydedilmiş; satır fişi "
                                     "oluşturulmuş olarak işaretlendi.")
                          .arg(flagged.first()));
    else if (flagged.size() > 1)
        parts.prepend(QStringLiteral("Yarıda kalan fiş oluşturma: %1 satır kaydedilmiş (%2); satırlar fişi "
                                     "oluşturulmuş olarak işaretlendi.")
                          .arg(flagged.size())
                          .arg(listed(flagged, QStringLiteral(", "))));
    if (journal.damaged > 0)
        parts.append(QStringLiteral("Yarıda kalan fiş oluşturmanın kaydı tam okunamadı (%1 satırı bozuk). Kaydedilmiş "
                                    "satırlar olabilir: \"Fiş Oluştur\" önce muhasebedeki fişlere bakar ve fişi zaten "
                                    "olan satırları sorar.")
                         .arg(journal.damaged));
    if (!flagged.isEmpty())
        m_grid.storeCurrent(); // throws when the flags cannot be stored: the journal stays
    RunRecords::remove(path);
    if (parts.isEmpty())
        return;
    for (const QString &part : std::as_const(parts))
        m_workbench.addLogLine(part);
    m_workbench.showMessage(parts.join(QLatin1Char('\r')));
}

void PostingRun::clearPosted()
{
    {
        RunWaitCursor wait(m_workbench);
        for (int i = 0; i < m_grid.rowCount(); ++i)
            m_grid.setPosted(i, false);
        if (m_grid.rowCount() > 0)
            m_grid.storeCurrent();
    }
    m_grid.setLocked(false);
}

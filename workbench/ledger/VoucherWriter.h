#pragma once

#include "LedgerTypes.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <array>

class HostConnection;

// The voucher number: the prefix taken literally, then the number padded with
// zeros to the digit count (at most 11; none when the count is 0 or less; a
// longer number is written whole).
QString formVoucherNumber(const QString &prefix, int digits, qint64 number);

// What marks a header as the workbench's own: kind (MUHFISCINSI), entry
// (MUHFISKAYITONC) and source (MUHFISKAYNAK).
namespace WorkbenchVoucher {
constexpr int kKind = 1;
constexpr int kEntry = 4;
constexpr int kSource = 4;
} // namespace WorkbenchVoucher

// Writes into the host's voucher tables: headers with their counters, voucher
// lines, closing and balancing lines, and the monthly totals of new lines.
// It reads and moves the state it is given; the runs hand it a copy and keep
// the copy only once their transaction has committed.
class VoucherWriter
{
public:
    struct Line
    {
        QDate date;
        qint32 number = 0;
        QString account;
        QString text;
        int side = 1;
        double amount = 0; // whole kuruş
        qint32 reference = 0; // set when written
    };

    // A row's two lines as MuhHarInsert writes them, the debit line first;
    // numbered 0 and 1 from the line before the first.
    static std::array<Line, 2> rowLines(const AdjustmentRow &row);
    // The day a line's date is stored on: an empty date is day 0.
    static QDate storedDay(const QDate &date);
    // The header's and the line's inserts, whole rows as the host writes its
    // vouchers (each column bound by its HostSchema::parameterName()).
    static const QString &headerInsert();
    static const QString &lineInsert();

    VoucherWriter(HostConnection &host, const LedgerWorkbench &workbench, LedgerState &state);

    // Takes the next reference and number from the host's counters (each in
    // one atomic step) and inserts the header of a new current voucher.
    // Throws, naming the counter row, when one is missing.
    void MuhFisInsert(const AdjustmentRow &row);
    // The row's two lines in the current voucher: the account on the row's
    // side, the adjustment account on the other, both with the difference.
    void MuhHarInsert(const AdjustmentRow &row);
    // Carries the lines this writer wrote since the last call into the
    // monthly totals (kind 1), once each, and moves the carry point. Lines of
    // others under the same voucher are never added.
    void MuhMizanIsle();
    // The row's closing line: the difference on the adjustment account,
    // opposite to its adjustment line.
    void MUHKapatmaYap(const AdjustmentRow &row);
    // The balancing line: the net of the current voucher's lines on "698…"
    // accounts, carried to the closing account of the settings.
    void KapatSONU(const QDate &voucherDate);
    // Brings the current header's totals up to its lines when they differ.
    // Call once, after the row's last line: it adds the lines this writer wrote.
    void syncHeaderTotals();
    // The lowest line number this writer wrote (0: none).
    qint32 firstLine() const { return m_firstLine; }
    // Every line this writer wrote, in order.
    const QList<Line> &written() const { return m_written; }

private:
    qint32 highestLineNumber();
    void insertLine(const Line &line);
    QVariant sentDate(const QDate &date) const;

    HostConnection &m_host;
    const LedgerWorkbench &m_workbench;
    LedgerState &m_state;
    bool m_headerWritten = false; // a header was written by this writer
    qint32 m_firstLine = 0;       // the lowest line number this writer wrote
    QList<Line> m_written;
    qsizetype m_carried = 0;      // of m_written, the lines already in the monthly totals
};

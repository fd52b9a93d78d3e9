#include "HostLines.h"

#include "HostConnection.h"
#include "HostQuery.h"

namespace {

const char kLines[] =
    "SELECT L.MUHHARREFNO,L.MUHHARSIRANO,L.MUHHARMUHKOD,L.MUHHARACIKLAMA,L.MUHHARBATIPI,L.MUHHARTUTAR,L.MUHHARTAR,"
    "L.MUHHAREVRAKTAR,L.MUHHARNO FROM MUHHAR L WHERE L.MUHHAROZELKOD=:pKOD AND EXISTS (SELECT 1 FROM MUHFIS F "
    "WHERE F.MUHFISREFNO=L.MUHHARREFNO AND F.MUHFISCINSI=%1 AND F.MUHFISKAYITONC=%2 AND F.MUHFISKAYNAK=%3) "
    "ORDER BY L.MUHHARREFNO,L.MUHHARSIRANO";

} // namespace

HostLines::HostLines(HostConnection &host, const QString &specialCode) : m_specialCode(specialCode)
{
    HostQuery query(host, QString::fromLatin1(kLines)
                              .arg(WorkbenchVoucher::kKind)
                              .arg(WorkbenchVoucher::kEntry)
                              .arg(WorkbenchVoucher::kSource));
    query.bind(QStringLiteral("pKOD"), specialCode).exec();
    while (query.next()) {
        Stored s;
        s.line.reference = query.integer(QStringLiteral("MUHHARREFNO"));
        s.line.number = query.integer(QStringLiteral("MUHHARSIRANO"));
        s.line.account = query.text(QStringLiteral("MUHHARMUHKOD"));
        s.line.text = query.text(QStringLiteral("MUHHARACIKLAMA"));
        s.line.side = query.integer(QStringLiteral("MUHHARBATIPI"));
        s.line.amount = query.number(QStringLiteral("MUHHARTUTAR"));
        s.line.date = query.date(QStringLiteral("MUHHAREVRAKTAR"));
        s.posted = query.date(QStringLiteral("MUHHARTAR"));
        s.voucherNumber = query.text(QStringLiteral("MUHHARNO"));
        const Place place{s.line.reference, s.line.number};
        m_order.append(place);
        m_lines.insert(place, s);
    }
}

bool HostLines::same(const Place &place, const VoucherWriter::Line &line) const
{
    const auto it = m_lines.constFind(place);
    if (it == m_lines.constEnd())
        return false;
    const VoucherWriter::Line &held = it->line;
    const QDate day = VoucherWriter::storedDay(line.date);
    return held.account == line.account && held.text == line.text && held.side == line.side
           && Money::kurus(held.amount) == Money::kurus(line.amount) && held.date == day && it->posted == day;
}

bool HostLines::holds(qint32 reference, qint32 firstLine, const QList<VoucherWriter::Line> &lines) const
{
    if (lines.isEmpty())
        return false;
    for (const VoucherWriter::Line &line : lines)
        if (!same({reference, firstLine + line.number}, line))
            return false;
    return true;
}

QString HostLines::pairKey(const std::array<VoucherWriter::Line, 2> &lines)
{
    QStringList parts;
    for (const VoucherWriter::Line &line : lines)
        parts << line.account << line.text << QString::number(line.side) << QString::number(Money::kurus(line.amount))
              << VoucherWriter::storedDay(line.date).toString(Qt::ISODate);
    return parts.join(QLatin1Char('\x1f'));
}

void HostLines::indexPairs()
{
    if (m_indexed)
        return;
    m_indexed = true;
    // A pair is what MuhHarInsert writes: a debit line and the credit line numbered after it.
    for (const Place &place : std::as_const(m_order)) {
        const Stored &first = m_lines[place];
        const auto next = m_lines.constFind({place.first, place.second + 1});
        if (first.line.side != 1 || next == m_lines.constEnd() || next->line.side != 2)
            continue;
        std::array<VoucherWriter::Line, 2> pair{first.line, next->line};
        pair[0].number = 0;
        pair[1].number = 1;
        if (same(place, pair[0]) && same({place.first, place.second + 1}, pair[1]))
            m_free[pairKey(pair)].append(place);
    }
}

std::optional<QString> HostLines::claim(const AdjustmentRow &row)
{
    indexPairs();
    const auto it = m_free.find(pairKey(VoucherWriter::rowLines(row)));
    if (it == m_free.end() || it->isEmpty())
        return std::nullopt;
    const Place place = it->takeFirst();
    return m_lines.value(place).voucherNumber;
}

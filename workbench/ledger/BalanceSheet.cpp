#include "BalanceSheet.h"

#include "HostConnection.h"
#include "HostQuery.h"

#include <cmath>

namespace {

const char kTemplate[] = "SELECT * FROM MUHBILTAN where MUHBILTANKOD=:pTUR ORDER BY   MUHBILTANSIRANO      ";

// Each range compares the account group, the first three characters of the code.
const char kOpening[] = "SELECT SUM(MUHHARTUTAR) AS ONCBAK FROM MUHHAR WHERE MUHHARCINSI=4 "
                        "AND SUBSTRING(MUHHARMUHKOD,1,3)>=:pBAS AND SUBSTRING(MUHHARMUHKOD,1,3)<=:pSON";

const char kBalance[] = "SELECT ISNULL(SUM(CASE WHEN MUHHARBATIPI=1 THEN MUHHARTUTAR ELSE 0 END),0)"
                        "-ISNULL(SUM(CASE WHEN MUHHARBATIPI=2 THEN MUHHARTUTAR ELSE 0 END),0) AS BAK "
                        "FROM MUHHAR WHERE MUHHAROZELKOD<>:pOZELKOD "
                        "AND SUBSTRING(MUHHARMUHKOD,1,3)>=:pBAS AND SUBSTRING(MUHHARMUHKOD,1,3)<=:pSON";

const char kAdjusted[] = "SELECT ISNULL(SUM(CASE WHEN MUHHARBATIPI=1 THEN MUHHARTUTAR ELSE 0 END),0)"
                         "-ISNULL(SUM(CASE WHEN MUHHARBATIPI=2 THEN MUHHARTUTAR ELSE 0 END),0) AS ENF "
                         "FROM MUHHAR WHERE SUBSTRING(MUHHARMUHKOD,1,3)>=:pBAS AND SUBSTRING(MUHHARMUHKOD,1,3)<=:pSON";

const int kAssetTitleWidth = 200;
const int kLiabilityTitleWidth = 500;

// Blanks and control characters off both ends.
QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

BalanceRow heading(const QString &title)
{
    BalanceRow row;
    row.ACIK = title;
    return row;
}

} // namespace

const QStringList &BalanceRow::fieldNames()
{
    static const QStringList names = {QStringLiteral("ACIK"), QStringLiteral("D1A"), QStringLiteral("D1B"),
                                      QStringLiteral("D1C"),  QStringLiteral("D2A"), QStringLiteral("D2B"),
                                      QStringLiteral("D2C"),  QStringLiteral("D3A"), QStringLiteral("D3B"),
                                      QStringLiteral("D3C")};
    return names;
}

QVariant BalanceRow::field(const QString &name) const
{
    if (name == QLatin1String("ACIK"))
        return ACIK;
    const qsizetype i = fieldNames().indexOf(name);
    if (i < 1)
        return QVariant();
    const std::optional<double> &v = amounts[i - 1];
    return v ? QVariant(*v) : QVariant();
}

void BalanceSheetRows::reset()
{
    m_assets.clear();
    m_liabilities.clear();
}

void BalanceSheetRows::append(BalanceSide side, const BalanceRow &row)
{
    list(side).append(row);
}

int BalanceSheetRows::rowCount(BalanceSide side) const
{
    return int(rows(side).size());
}

BalanceRow BalanceSheetRows::row(BalanceSide side, int index) const
{
    return rows(side).at(index);
}

void BalanceSheetRows::replace(BalanceSide side, int index, const BalanceRow &row)
{
    list(side)[index] = row;
}

const QVector<BalanceRow> &BalanceSheetRows::rows(BalanceSide side) const
{
    return side == BalanceSide::Assets ? m_assets : m_liabilities;
}

BalanceSheetBuilder::BalanceSheetBuilder(HostConnection &host, const LedgerWorkbench &workbench,
                                         BalanceSheetTarget &target)
    : m_host(host), m_workbench(workbench), m_target(target)
{
}

QString BalanceSheetBuilder::templateCode(const QString &kindText)
{
    return kindText.startsWith(QLatin1Char('1')) ? QStringLiteral("BILTABOZET") : QStringLiteral("BILTABDETAY");
}

QString BalanceSheetBuilder::rangePart(const QString &range, int position)
{
    if (range.size() < position)
        return QString();
    return range.mid(position - 1, 3);
}

double BalanceSheetBuilder::currency(double value)
{
    return std::nearbyint(value * 10000.0) / 10000.0;
}

double BalanceSheetBuilder::amount(const char *statement, const QString &column, const QStringList &names,
                                   const QStringList &values)
{
    HostQuery query(m_host, QString::fromUtf8(statement));
    for (qsizetype i = 0; i < names.size(); ++i)
        query.bind(names.at(i), values.at(i));
    query.exec();
    // An empty result, or no line summed, reads as 0.
    return query.next() ? currency(query.number(column)) : 0.0;
}

void BalanceSheetBuilder::CarDonem()
{
    const QString code = templateCode(m_workbench.balanceSheetKind());
    HostQuery templ(m_host, QString::fromUtf8(kTemplate));
    templ.bind(QStringLiteral("pTUR"), code).exec();
    const QVector<QSqlRecord> rows = templ.all();

    m_target.reset();
    std::optional<BalanceSide> side;
    double contra = 0;
    const QString specialCode = m_workbench.specialCode();
    const QString pBAS = QStringLiteral("pBAS");
    const QString pSON = QStringLiteral("pSON");

    for (const QSqlRecord &t : rows) {
        const QString section = t.value(QStringLiteral("MUHBILTANBOLUM")).toString();
        if (section == QLatin1String("AKT")) {
            m_target.append(BalanceSide::Assets, heading(QStringLiteral("AKTİFLER")));
            side = BalanceSide::Assets;
        } else if (section == QLatin1String("PAS")) {
            m_target.append(BalanceSide::Liabilities, heading(QStringLiteral("PASİFLER")));
            side = BalanceSide::Liabilities;
        }

        const QString range = t.value(QStringLiteral("MUHBILTANHESAP")).toString();
        const QString start = rangePart(range, 1);
        const QString end = rangePart(range, 5);
        const double opening = amount(kOpening, QStringLiteral("ONCBAK"), {pBAS, pSON}, {start, end});
        const double balance = amount(kBalance, QStringLiteral("BAK"), {QStringLiteral("pOZELKOD"), pBAS, pSON},
                                      {specialCode, start, end});
        const double adjusted = amount(kAdjusted, QStringLiteral("ENF"), {pBAS, pSON}, {start, end});
        if ((balance == 0 && opening == 0) || !side)
            continue;

        BalanceRow row;
        row.ACIK = t.value(QStringLiteral("MUHBILTANBASLIK"))
                       .toString()
                       .left(*side == BalanceSide::Assets ? kAssetTitleWidth : kLiabilityTitleWidth);
        const QString letter = t.value(QStringLiteral("MUHBILTANSATIR")).toString();
        if (letter == QLatin1String("A") || letter == QLatin1String("B") || letter == QLatin1String("C")) {
            const QChar x = letter.at(0);
            row.amount(3, x) = std::fabs(adjusted);
            row.amount(2, x) = std::fabs(balance);
            row.amount(1, x) = opening;
            if (*side == BalanceSide::Assets && x == QLatin1Char('C')
                && (start == QLatin1String("257") || start == QLatin1String("268"))) {
                // Accumulated depreciation is shown against its fixed assets.
                row.amount(1, x) = -opening;
                contra = opening;
            }
        }
        m_target.append(*side, row);
    }

    for (int i = 0; i < m_target.rowCount(BalanceSide::Assets); ++i) {
        BalanceRow row = m_target.row(BalanceSide::Assets, i);
        if (trimmed(row.ACIK) != QStringLiteral("D-Maddi Duran Varlıklar"))
            continue;
        // A difference of currency values is one too: no binary residue below the fourth decimal.
        row.amount(2, QLatin1Char('C')) = currency(row.amount(1, QLatin1Char('C')).value_or(0.0) - contra);
        m_target.replace(BalanceSide::Assets, i, row);
    }
}

#include "Coefficient.h"

#include "AdjustmentRows.h"
#include "GridEnvironment.h"

#include "HostQuery.h"
#include "IndexTable.h"
#include "RowStore.h"
#include "StoreLoader.h"

#include <QLocale>

namespace Coefficient {

QString group(const QString &code)
{
    return code.left(3);
}

bool inSimpleAverageGroup(const QString &code, const QStringList &codes)
{
    const QString g = group(code);
    for (const QString &c : codes) {
        if (c == g)
            return true;
    }
    return false;
}

QStringList defaultSimpleAverageCodes()
{
    QStringList codes;
    for (int code = 150; code <= 159; ++code)
        codes << QString::number(code);
    return codes;
}

double roundTo5(double value)
{
    return QString::number(value, 'f', 5).toDouble();
}

std::optional<double> compute(float base, double rowIndex, bool simpleAverage)
{
    const double divisor = simpleAverage ? (rowIndex + double(base)) / 2 : rowIndex;
    if (divisor == 0)
        return std::nullopt;
    return roundTo5(double(base) / divisor);
}

QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

} // namespace Coefficient

IndexLookup::IndexLookup(HostConnection &connection, RowStore &dataset, const QString &masterDatabase)
    : m_connection(connection), m_dataset(dataset), m_master(masterDatabase)
{
}

void IndexLookup::define(RowStore &store)
{
    store.setFields({{QStringLiteral("Id"), FieldType::Integer},
                     {QStringLiteral("YIL"), FieldType::Integer},
                     {QStringLiteral("AY"), FieldType::Integer},
                     {QStringLiteral("DEGER"), FieldType::Float}});
}

int IndexLookup::load(std::unique_ptr<HostQuery> query)
{
    if (m_dataset.fieldCount() == 0)
        define(m_dataset);
    loadStore(m_dataset, *query);
    return m_dataset.recordCount();
}

int IndexLookup::byMonth(int year, int month)
{
    return load(IndexTable(m_connection, m_master).month(year, month));
}

int IndexLookup::newest()
{
    return load(IndexTable(m_connection, m_master).newest());
}

int IndexLookup::december2004()
{
    return load(IndexTable(m_connection, m_master).december2004());
}

int IndexLookup::forRowDate(const QDate &date)
{
    return date.year() >= 2005 ? byMonth(date.year(), date.month()) : december2004();
}

double IndexLookup::value() const
{
    if (m_dataset.recordCount() == 0)
        return 0;
    return m_dataset.valueAt(0, m_dataset.checkedFieldIndex(QStringLiteral("DEGER"))).toDouble();
}

void IndexMonths::load(HostConnection &connection, const QString &masterDatabase)
{
    const std::unique_ptr<HostQuery> rows = IndexTable(connection, masterDatabase).allInIdOrder();
    HostQuery &query = *rows;
    QHash<int, QList<double>> months;
    std::optional<double> newest;
    while (query.next()) {
        const double value = query.number(QStringLiteral("DEGER"));
        months[query.integer(QStringLiteral("YIL")) * 100 + query.integer(QStringLiteral("AY"))].append(value);
        newest = value;
    }
    m_months = std::move(months);
    m_newest = newest;
}

QList<double> IndexMonths::values(int year, int month) const
{
    return m_months.value(year * 100 + month);
}

namespace Coefficient {

namespace {

QString monthName(int year, int month)
{
    return QLocale(QLocale::Turkish, QLocale::Turkey).standaloneMonthName(month) + QLatin1Char(' ') + QString::number(year);
}

// What is wrong with a month's rows for the computation; empty when they serve.
QString monthProblem(const QList<double> &values, bool severalServe, int year, int month)
{
    if (values.isEmpty())
        return monthName(year, month) + QStringLiteral(" endeksi yok");
    if (!severalServe && values.size() > 1)
        return monthName(year, month) + QStringLiteral(" için %1 endeks satırı var").arg(values.size());
    if (float(values.first()) == 0)
        return monthName(year, month) + QStringLiteral(" endeksi 0");
    return {};
}

} // namespace

QString gap(const IndexMonths &index, const QDate &date, const QDate &voucherDate, bool baseFromVoucherMonth,
            bool simpleAverage)
{
    // The base: the first row of the voucher date's month, or the newest row.
    QString base;
    QString baseMonth;
    double baseValue = 0;
    if (!baseFromVoucherMonth) {
        const std::optional<double> newest = index.newest();
        baseValue = newest.value_or(0.0);
        if (!newest)
            base = QStringLiteral("endeks tablosu boş");
        else if (float(baseValue) == 0)
            base = QStringLiteral("en son endeks 0");
    } else if (!voucherDate.isValid()) {
        base = QStringLiteral("EVRAK TARİHİ boş");
    } else {
        const QList<double> values = index.values(voucherDate.year(), voucherDate.month());
        baseValue = values.value(0);
        baseMonth = monthProblem(values, true, voucherDate.year(), voucherDate.month());
    }
    // The row's own month, which must have exactly one row; December 2004 for earlier dates.
    const QDate day = date.isValid() ? date : zeroDate();
    const int year = day.year() >= 2005 ? day.year() : 2004;
    const int month = day.year() >= 2005 ? day.month() : 12;
    const QList<double> values = index.values(year, month);
    QString own = monthProblem(values, false, year, month);
    if (base.isEmpty() && baseMonth.isEmpty() && own.isEmpty() && !compute(float(baseValue), values.value(0), simpleAverage))
        own = monthName(year, month) + QStringLiteral(" endeksi ile taban endeksin ortalaması 0");

    if (!baseMonth.isEmpty() && baseMonth == own)
        return own + QStringLiteral(" (EVRAK TARİHİ, Tarih)");
    QStringList problems;
    if (!base.isEmpty())
        problems << base;
    if (!baseMonth.isEmpty())
        problems << baseMonth + QStringLiteral(" (EVRAK TARİHİ)");
    if (!own.isEmpty())
        problems << own + QStringLiteral(" (Tarih)");
    return problems.join(QStringLiteral("; "));
}

} // namespace Coefficient

CoefficientCheck::CoefficientCheck(const RowStore &rows, GridEnvironment &environment) : m_rows(rows), m_env(environment) {}

void CoefficientCheck::refresh()
{
    m_index.load(m_env.connection(), m_env.masterDatabase());
}

QString CoefficientCheck::gap(int record) const
{
    if (record < 0 || record >= m_rows.recordCount())
        return {};
    const auto at = [this, record](const QString &field) { return m_rows.valueAt(record, m_rows.checkedFieldIndex(field)); };
    const QVariant date = at(AdjustmentRows::TARIH);
    if (at(AdjustmentRows::HESKOD).toString().isEmpty() && date.isNull())
        return {};
    const QString code = at(AdjustmentRows::HESKOD).toString();
    return Coefficient::gap(m_index, date.toDate(), at(AdjustmentRows::EVRAKTAR).toDate(), m_env.baseIndexFromVoucherMonth(),
                            Coefficient::inSimpleAverageGroup(code, m_env.simpleAverageCodes()));
}

#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class HostConnection;
class HostQuery;
class RowStore;

namespace Coefficient {

// The group of an account code: its first three characters (the whole code
// when shorter). In a simple-average group when that text equals one of the
// codes exactly (case-sensitive, nothing trimmed).
QString group(const QString &code);
bool inSimpleAverageGroup(const QString &code, const QStringList &codes);

// The ten simple-average codes a new installation starts with: the stock
// accounts 150 to 159.
QStringList defaultSimpleAverageCodes();

// base / rowIndex, or base / mean of the two for a simple-average group,
// rounded to five decimals. Empty when the divisor is zero.
std::optional<double> compute(float base, double rowIndex, bool simpleAverage);

// Rounds to five decimals, as the "#.00000" text read back.
double roundTo5(double value);

// The date-time value 0 (30 December 1899): what an empty date counts as.
QDate zeroDate();

} // namespace Coefficient

// Every row of the index table, read at once, so that each grid row can be
// told whether its coefficient can be computed without a lookup of its own.
class IndexMonths
{
public:
    // Reads VEXU_ENFDEGER of the master database (one statement).
    void load(HostConnection &connection, const QString &masterDatabase);
    // The DEGER of a month's rows, in Id order.
    QList<double> values(int year, int month) const;
    // DEGER of the row with the highest Id; empty when the table has none.
    std::optional<double> newest() const { return m_newest; }

private:
    QHash<int, QList<double>> m_months; // year * 100 + month
    std::optional<double> m_newest;
};

namespace Coefficient {

// Why a row's coefficient cannot be computed: each index month it needs
// without a usable row (none, several, or a value of 0), named with the date
// it comes from, e.g. "Aralık 2026 endeksi yok (EVRAK TARİHİ)". Empty when it
// can be computed. Null dates count as the date-time value 0, as the
// computation takes them.
QString gap(const IndexMonths &index, const QDate &date, const QDate &voucherDate, bool baseFromVoucherMonth,
            bool simpleAverage);

} // namespace Coefficient

class GridEnvironment;

// Which adjustment rows' coefficients cannot be computed, by the index table
// as last read and the base setting as it stands.
class CoefficientCheck
{
public:
    CoefficientCheck(const RowStore &rows, GridEnvironment &environment);

    // Reads the index table again; throws AppError when it cannot.
    void refresh();
    // Coefficient::gap of the record; empty for a row that names neither an
    // account nor a date, which has nothing to compute.
    QString gap(int record) const;

private:
    const RowStore &m_rows;
    GridEnvironment &m_env;
    IndexMonths m_index;
};

// Index lookups on VEXU_ENFDEGER of the master database, into the index
// dataset (qENFDEGER). Each returns the number of rows found; the value is
// DEGER of the first row (0 when none).
class IndexLookup
{
public:
    IndexLookup(HostConnection &connection, RowStore &dataset, const QString &masterDatabase);

    int byMonth(int year, int month);
    int newest();
    int december2004();
    // The index a row's date is adjusted from: its month, or December 2004 for
    // a date before 2005.
    int forRowDate(const QDate &date);
    double value() const;

    // Defines qENFDEGER's fields (Id, YIL, AY, DEGER) on a closed store.
    static void define(RowStore &store);

private:
    int load(std::unique_ptr<HostQuery> query);

    HostConnection &m_connection;
    RowStore &m_dataset;
    QString m_master;
};

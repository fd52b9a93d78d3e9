#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class HostConnection;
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
    int run(const QString &where, int year, int month);

    HostConnection &m_connection;
    RowStore &m_dataset;
    QString m_master;
};

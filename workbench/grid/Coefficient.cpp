#include "Coefficient.h"

#include "HostConnection.h"
#include "HostQuery.h"
#include "RowStore.h"
#include "StoreLoader.h"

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

int IndexLookup::run(const QString &where, int year, int month)
{
    const QString table = HostConnection::qualified(m_master, QStringLiteral("VEXU_ENFDEGER"));
    HostQuery query(m_connection, QStringLiteral("SELECT Id, YIL, AY, DEGER FROM %1 WHERE %2").arg(table, where));
    if (where.contains(QLatin1String(":pYIL"))) {
        query.bind(QStringLiteral(":pYIL"), year);
        query.bind(QStringLiteral(":pAY"), month);
    }
    query.exec();
    if (m_dataset.fieldCount() == 0)
        define(m_dataset);
    loadStore(m_dataset, query);
    return m_dataset.recordCount();
}

int IndexLookup::byMonth(int year, int month)
{
    return run(QStringLiteral("YIL = :pYIL AND AY = :pAY"), year, month);
}

int IndexLookup::newest()
{
    const QString table = HostConnection::qualified(m_master, QStringLiteral("VEXU_ENFDEGER"));
    return run(QStringLiteral("Id = (SELECT MAX(Id) FROM %1)").arg(table), 0, 0);
}

int IndexLookup::december2004()
{
    return run(QStringLiteral("YIL = 2004 AND AY = 12"), 0, 0);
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

#include "CompanyList.h"

#include "HostConnection.h"

CompanyList::CompanyList(HostConnection &connection, const QString &masterDatabase)
    : m_connection(connection), m_table(HostConnection::qualified(masterDatabase, QStringLiteral("SIRKET")))
{
}

QString CompanyList::databaseName(const QString &code, const QString &period)
{
    return QStringLiteral("QAVRO_") + code + QLatin1Char('_') + period;
}

QString CompanyList::databaseName(const QString &code, int period)
{
    return databaseName(code, QString::number(period));
}

std::unique_ptr<HostQuery> CompanyList::select(const QString &where)
{
    return std::make_unique<HostQuery>(m_connection, QStringLiteral("SELECT * FROM ") + m_table + where);
}

std::unique_ptr<HostQuery> CompanyList::all()
{
    auto query = select(QString());
    query->exec();
    return query;
}

std::unique_ptr<HostQuery> CompanyList::company(const QString &code)
{
    auto query = select(QStringLiteral(" WHERE SIRKOD=:pKOD"));
    query->bind(QStringLiteral("pKOD"), code);
    query->exec();
    return query;
}

std::unique_ptr<HostQuery> CompanyList::startingWith(const QString &text)
{
    const QString pattern = text + QLatin1Char('%');
    auto query = select(QStringLiteral(" WHERE SIRKOD LIKE :p1 OR CAST(SIRDONEM AS VARCHAR(10)) LIKE :p2 OR SIRKISAADI LIKE :p3"));
    query->bind(QStringLiteral("p1"), pattern);
    query->bind(QStringLiteral("p2"), pattern);
    query->bind(QStringLiteral("p3"), pattern);
    query->exec();
    return query;
}

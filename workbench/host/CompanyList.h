#pragma once

#include "HostQuery.h"

#include <QString>

#include <memory>

class HostConnection;

// The host's company and period list, SIRKET of the master database. Each
// lookup returns the rows run, every column of the table.
class CompanyList
{
public:
    CompanyList(HostConnection &connection, const QString &masterDatabase);

    // The database of a company's period: "QAVRO_" + code + "_" + period.
    static QString databaseName(const QString &code, const QString &period);
    static QString databaseName(const QString &code, int period);

    std::unique_ptr<HostQuery> all();
    // The periods of one company code.
    std::unique_ptr<HostQuery> company(const QString &code);
    // The rows whose code, period or short name starts with the text (a LIKE
    // pattern: its "%" and "_" are wildcards).
    std::unique_ptr<HostQuery> startingWith(const QString &text);

private:
    std::unique_ptr<HostQuery> select(const QString &where);

    HostConnection &m_connection;
    QString m_table;
};

#include "Accounts.h"

#include "HostSchema.h"
#include "HostSql.h"

namespace {

const HostSchema::Table &cardTable()
{
    return HostSchema::table(QStringLiteral("MUHHESAP"));
}

} // namespace

Accounts::Accounts(HostConnection &connection) : m_connection(connection) {}

QString Accounts::lookupStatement(By by)
{
    const QString where = by == By::Code ? QStringLiteral("H.MUHKOD LIKE :pKOD ESCAPE '\\'")
                                         : QStringLiteral("H.MUHADI1 LIKE :pADI ESCAPE '\\'");
    return QStringLiteral("SELECT H.MUHKOD, H.MUHADI1, "
                          "(SELECT SUM(M.MUHBORC) FROM MUHMIZDEGER M WITH (NOLOCK) "
                          "WHERE M.MUHKOD = H.MUHKOD AND M.MUHRAKTIP = 1) AS BORC, "
                          "(SELECT SUM(M.MUHALACAK) FROM MUHMIZDEGER M WITH (NOLOCK) "
                          "WHERE M.MUHKOD = H.MUHKOD AND M.MUHRAKTIP = 1) AS ALACAK, "
                          "(SELECT SUM(M.MUHBORC - M.MUHALACAK) FROM MUHMIZDEGER M WITH (NOLOCK) "
                          "WHERE M.MUHKOD = H.MUHKOD AND M.MUHRAKTIP = 1) AS BAKIYE "
                          "FROM MUHHESAP H WITH (NOLOCK) WHERE ")
        + where + QStringLiteral(" ORDER BY H.MUHKOD");
}

std::unique_ptr<HostQuery> Accounts::lookup(By by, const QString &prefix)
{
    auto query = std::make_unique<HostQuery>(m_connection, lookupStatement(by));
    query->bind(by == By::Code ? QStringLiteral(":pKOD") : QStringLiteral(":pADI"),
                HostSql::likeLiteral(prefix) + QLatin1Char('%'));
    query->exec();
    return query;
}

QStringList Accounts::cardColumns()
{
    return cardTable().columnNames();
}

QString Accounts::insertCardStatement()
{
    static const QString text = HostSchema::insertStatement(cardTable());
    return text;
}

void Accounts::insertCard(const QVariantList &values)
{
    const QStringList cols = cardColumns();
    HostQuery query(m_connection, insertCardStatement());
    for (int i = 0; i < cols.size(); ++i) {
        // An empty text is sent as an empty text, not as NULL.
        const QVariant &value = values.at(i);
        query.bind(HostSchema::parameterName(cols.at(i)),
                   value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(QStringLiteral(""))
                                                                                      : value);
    }
    query.exec();
}

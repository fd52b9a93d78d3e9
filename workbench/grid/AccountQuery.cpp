#include "AccountQuery.h"

#include "HostQuery.h"
#include "HostSql.h"
#include "RowStore.h"
#include "StoreLoader.h"

namespace AccountQuery {

void define(RowStore &store)
{
    store.setFields({{QStringLiteral("MUHKOD"), FieldType::Text, 40},
                     {QStringLiteral("MUHADI1"), FieldType::Text, 80},
                     {QStringLiteral("BORC"), FieldType::Currency},
                     {QStringLiteral("ALACAK"), FieldType::Currency},
                     {QStringLiteral("BAKIYE"), FieldType::Currency}});
}

QString statement(By by)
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

int run(HostConnection &connection, RowStore &store, By by, const QString &prefix)
{
    if (store.fieldCount() == 0)
        define(store);
    HostQuery query(connection, statement(by));
    query.bind(by == By::Code ? QStringLiteral(":pKOD") : QStringLiteral(":pADI"),
               HostSql::likeLiteral(prefix) + QLatin1Char('%'));
    query.exec();
    loadStore(store, query);
    return store.recordCount();
}

} // namespace AccountQuery

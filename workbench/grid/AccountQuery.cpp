#include "AccountQuery.h"

#include "Accounts.h"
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

int run(HostConnection &connection, RowStore &store, By by, const QString &prefix)
{
    if (store.fieldCount() == 0)
        define(store);
    const std::unique_ptr<HostQuery> rows = Accounts(connection).lookup(by, prefix);
    loadStore(store, *rows);
    return store.recordCount();
}

} // namespace AccountQuery

#pragma once

#include "Accounts.h"

#include <QString>

class HostConnection;
class RowStore;

// The account lookup: MUHHESAP rows by code or name prefix, ordered by code,
// each with its kind-1 totals from MUHMIZDEGER (BORC, ALACAK, BAKIYE; empty
// when the account has none). The prefix is a parameter and matches itself
// literally ("%", "_" and "[" included); an empty prefix matches every account.
namespace AccountQuery {

using By = Accounts::By;

// Defines qHESKOD's fields (MUHKOD, MUHADI1, BORC, ALACAK, BAKIYE) on a closed store.
void define(RowStore &store);

// Runs the lookup into the store (replacing its rows; the first row is current)
// and returns the number of rows. Throws AppError on a database failure.
int run(HostConnection &connection, RowStore &store, By by, const QString &prefix);

} // namespace AccountQuery

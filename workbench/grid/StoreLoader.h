#pragma once

class HostQuery;
class RowStore;

// Fills a store with a query's rows, fields matched by column name (a store
// without fields gets one field per column first). The store is closed and
// opened again, hooks stay silent, and the first row is current. Each field
// the store declares must be a column of the result; a missing one throws
// "<store>: Field '<name>' not found" and leaves the store as it was.
void loadStore(RowStore &store, HostQuery &query);

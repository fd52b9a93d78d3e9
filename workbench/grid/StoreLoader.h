#pragma once

class HostQuery;
class RowStore;

// Fills a store with a query's rows, fields matched by column name (a store
// without fields gets one field per column first). The store is closed and
// opened again, hooks stay silent, and the first row is current.
void loadStore(RowStore &store, HostQuery &query);

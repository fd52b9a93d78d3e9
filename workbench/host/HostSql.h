#pragma once

#include "HostConnection.h"

#include <QString>
#include <QVariant>

// Statements whose text differs between the two engines live here, side by side.
namespace HostSql {

// The index table, created in the current (master) database.
QString createIndexTable(HostConnection::Engine engine);

// Escapes a text so that LIKE matches it literally (with ESCAPE '\').
QString likeLiteral(const QString &text);

// One atomic step of the host's voucher reference counter (HARREFNO, module
// "4"): raises HARREFDEGER by one and returns the value it replaced, as
// HARREFDEGER. No row comes back when the counter row is missing.
QString stepVoucherReference(HostConnection::Engine engine);
// The same for the document counter (EVRAKNO, module 4, sequence 1): returns
// the replaced EVRNO with EVRONTAKI and EVRHANEBOY.
QString stepDocumentNumber(HostConnection::Engine engine);

// What to send where the host's statements send the integer 0 into a datetime
// column, so that the embedded engine stores what the server would: 1 January 1900.
QVariant zeroDateTime(HostConnection::Engine engine);

} // namespace HostSql

namespace HostSql {
// A script sent to SQL Server as one batch: no row counts between its
// statements and, in a transaction of its own, all or nothing (any error ends
// the batch and rolls it back).
QString scriptBatch(const QString &script, bool ownTransaction);
// Sent after such a batch: the session's settings as before and, when the
// batch failed, its own transaction rolled back if it is still open (a name
// the server cannot resolve ends the batch but leaves the transaction open).
QString afterScriptBatch(bool rollBack);
// The identity value of the row just inserted on this connection, as column "Id".
QString lastIdentity(HostConnection::Engine engine);
} // namespace HostSql

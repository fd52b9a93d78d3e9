#pragma once

#include "HostConnection.h"

#include <QString>

// Statements whose text differs between the two engines live here, side by side.
namespace HostSql {

// The index table, created in the current (master) database.
QString createIndexTable(HostConnection::Engine engine);

// Escapes a text so that LIKE matches it literally (with ESCAPE '\').
QString likeLiteral(const QString &text);

} // namespace HostSql

namespace HostSql {
// The identity value of the row just inserted on this connection, as column "Id".
QString lastIdentity(HostConnection::Engine engine);
} // namespace HostSql

#pragma once

struct sqlite3;

// What the embedded engine lacks or does its own way where the workbench
// relies on SQL Server's: LEN, and LIKE comparing letters as a Turkish
// case-insensitive collation does.
namespace EmbeddedFunctions {

// Registers them on the connection; false when the engine refused (its
// message then says why).
bool install(sqlite3 *handle);

} // namespace EmbeddedFunctions

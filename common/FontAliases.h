#pragma once

namespace FontAliases {
// Adds the program's font family aliases (fonts.conf, built in) to the
// fontconfig configuration. Call before the first font is resolved.
// Returns false if fontconfig refused them.
bool install();
}

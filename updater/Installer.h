#pragma once

#include <QString>

// Puts a downloaded, verified program in place of the old one.
namespace Installer {

// Copies the program at target to backup unless backup exists already (an
// earlier update's old program is kept), makes the new file executable and
// renames it over target in one step, so target is at every moment either
// the old program or the new one. Throws AppError when the new file cannot
// take target's place; target is then untouched.
void install(const QString &newFile, const QString &target, const QString &backup);

} // namespace Installer

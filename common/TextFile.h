#pragma once

#include "AnsiCodec.h"

#include <QByteArray>
#include <QString>

// Whole-file reads and writes. A write goes to a temporary file that then
// replaces the old one, so a crash never leaves half a file behind.
namespace TextFile {

// Throws AppError when the file cannot be read.
QByteArray readAll(const QString &path);

// Throws AppError("Cannot create file \"<path>\". <reason>") when it cannot be written.
void writeAll(const QString &path, const QByteArray &bytes);

// Writes a new file beside path ("<name>.XXXXXX") and renames it over path,
// so whatever path held (a file of another user, a link planted to one) is
// replaced, never followed or written into. Where the folder takes no new
// file nothing is written: there is no writing in place. Throws AppError
// ("Cannot create file \"<path>\". <reason>").
void replaceAll(const QString &path, const QByteArray &bytes);

// Removes the temporary files that a write killed half-way left beside the
// target ("<name>.XXXXXX"), once they are abandoned.
void removeLeftovers(const QString &target);

// Whether a temporary file was last written long enough ago that no write
// still running, in this program or another started beside it, can own it.
bool abandoned(const QString &path);
constexpr int kAbandonedAfterSeconds = 600;

} // namespace TextFile

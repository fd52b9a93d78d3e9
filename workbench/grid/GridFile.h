#pragma once

#include "GridFormat.h"
#include "GridLock.h"
#include "GridReader.h"

#include <QStringList>

// A grid file as the workbench uses it: its format (GridFormat.h), its reader
// (GridReader.h) and its lock (GridLock.h), and the file's whole write and read.
namespace GridFile {

// Replaces the file with the store's rows; nothing when the store is closed.
// Throws AppError when the file cannot be written.
void write(RowStore &store, const QString &path);
// The same for each file in turn, the content built once for all of them;
// the first file that cannot be written ends the writes.
void write(RowStore &store, const QStringList &paths);

// readContent() on the file's bytes, its messages naming the file.
void read(RowStore &store, const QString &path);

} // namespace GridFile

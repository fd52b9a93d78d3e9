#pragma once

#include "AppError.h"
#include "RowStore.h"

#include <QString>

namespace GridFile {

// What reading throws when the file was not read whole: the first line (1 =
// the header) that stopped or was skipped.
class PartialRead : public AppError
{
public:
    PartialRead(const QString &message, int line) : AppError(message), m_line(line) {}
    int line() const { return m_line; }

private:
    int m_line;
};

// Replaces the store's rows with those of a grid file's content. Content
// without any line changes nothing. Hooks do not run while reading. Lines with
// another number of values than the header are skipped and the read ends with
// "Invalid stream format"; a value its field cannot take ends the read at once
// with a message naming sourceName and the line. Either way the rows read so
// far stay, the first is current.
void readContent(RowStore &store, const QByteArray &bytes, const QString &sourceName);

} // namespace GridFile

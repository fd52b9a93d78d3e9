#pragma once

#include "AppError.h"
#include "RowStore.h"

#include <QString>

// The grid files: the adjustment rows as ANSI text, one TAB-separated line
// per row under a header of field names, every line ending in CR LF. Values
// are edit texts under the user's locale.
namespace GridFile {

// A field value as the file holds it: dates in the short date format,
// amounts fixed with the currency decimals, floats as "#.00000"
// (",95000" under a decimal comma), flags "True"/"False". TAB and line
// breaks inside a text become blanks, so the line keeps its values.
QString valueText(const FieldDef &field, const QVariant &value);

// The reverse; throws AppError("'<text>' is not a valid … for field '<name>'").
QVariant parseValue(const FieldDef &field, const QString &text);
QVariant parseValue(const FieldDef &field, QStringView text);

// The file's whole content for the store's rows.
QByteArray content(RowStore &store);

// Replaces the file with the store's rows; nothing when the store is closed.
// Throws AppError when the file cannot be written.
void write(RowStore &store, const QString &path);

// Replaces the store's rows with the file's. A file without any line changes
// nothing. Hooks do not run while reading. Lines with another number of
// values than the header are skipped and the read ends with "Invalid stream
// format"; a value its field cannot take ends the read at once with a message
// naming the line. Either way the rows read so far stay, the first is current.
void read(RowStore &store, const QString &path);

// What read() throws when the file was not read whole: the first line (1 =
// the header) that stopped or was skipped.
class PartialRead : public AppError
{
public:
    PartialRead(const QString &message, int line) : AppError(message), m_line(line) {}
    int line() const { return m_line; }

private:
    int m_line;
};
void readContent(RowStore &store, const QByteArray &bytes, const QString &sourceName);

// Held while a workbench has a company's grid file open. Each workbench keeps
// its own copy of the rows and the last save wins, so a second one on the same
// file, in this program or another beside it, could post a posted row again:
// it is refused. Where the lock file cannot be made (a folder that may not be
// written), nothing is held and nothing refused.
class Lock
{
public:
    // Throws AppError naming the company and period when another holds the file.
    Lock(const QString &gridFile, const QString &company, const QString &period);
    ~Lock();
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

    static QString lockPath(const QString &gridFile);

private:
    int m_fd = -1;
};

} // namespace GridFile

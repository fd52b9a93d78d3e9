#pragma once

#include "AnsiCodec.h"
#include "RowStore.h"

#include <QString>
#include <QVarLengthArray>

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

// The locale's conventions as the writer and reader need them, looked up
// once per file rather than once per value.
struct DateShape;
struct Conventions
{
    Conventions();
    const DateShape &date;
    QChar decimal;
    char separator; // the writer's, when ASCII
};

// A text cut to its field's size, as the store keeps it.
QStringView fitted(const FieldDef &field, QStringView text);

// A field's text: in place when the file was decoded whole, decoded from
// code page 1254 into the buffer otherwise.
using TextBuffer = QVarLengthArray<char16_t, 256>;
inline QStringView fieldText(const char16_t *from, const char16_t *to, TextBuffer &)
{
    return QStringView(from, to);
}
inline QStringView fieldText(const char *from, const char *to, TextBuffer &buffer)
{
    buffer.resize(to - from);
    Ansi::decodeTo(QByteArrayView(from, to), buffer.data());
    return QStringView(buffer.data(), buffer.size());
}

} // namespace GridFile

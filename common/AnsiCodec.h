#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The system's ANSI code page is Windows-1254 (Turkish). Files that the
// programs share with the user's other tools are kept in it.
namespace Ansi {

// Text encodings a file may carry; a byte-order mark picks one on reading.
enum class Encoding { Ansi, Utf8Bom, Utf16LE, Utf16BE };

// Code page 1254 → Unicode. Every byte has a meaning except a few unused
// slots, which map to U+FFFD.
QString decode(const QByteArray &bytes);

// The same into a caller's buffer of at least bytes.size() units.
void decodeTo(QByteArrayView bytes, char16_t *to);

// Unicode → code page 1254; a character the code page lacks becomes '?'.
QByteArray encode(const QString &text);

// The same, appended to `out`.
void encodeTo(QStringView text, QByteArray &out);

// Narrows a text to what code page 1254 can hold ("İ" stays, "€" stays, "ā" becomes '?').
QString narrow(const QString &text);

// The encoding a file's byte-order mark names; Ansi without one.
Encoding encodingOf(QByteArrayView bytes);

// Reads a whole text file's bytes: the byte-order mark, when present, decides
// the encoding (and is stripped); otherwise the bytes are ANSI.
QString decodeFile(const QByteArray &bytes, Encoding *found = nullptr);

// Encodes text for writing back in the encoding a file was read in (with its mark).
QByteArray encodeFile(const QString &text, Encoding encoding);

} // namespace Ansi

#pragma once

#include "GridFormat.h"

#include <QDate>
#include <QVarLengthArray>

#include <charconv>
#include <type_traits>

// How a value is read from its field in a grid file's line, inline for the
// reader's loop: flags, amounts, coefficients and dates straight from the
// line's units, the characters of a decoded file or the bytes of an ANSI one,
// without decoding and without the general parsers, which are slow enough to
// dominate reading a large file. The rest goes by the decoded text. The
// reader's loop gets the parse in line: a call per value showed in its time.
namespace GridFile {

// The short date format split into its three numbers and one separator
// ("d.MM.yyyy" → day, month, year, their widths and '.'); not valid when it
// has another shape, and the general formatter and parser then serve.
struct DateShape
{
    QString format;
    char order[3] = {0, 0, 0}; // 'd', 'M', 'y'
    int width[3] = {0, 0, 0};
    char separator = 0;
    bool valid = false;
};

// A character of a decoded text or a byte of an ANSI one, as a number.
template<typename Unit>
inline char16_t unit(Unit u)
{
    return char16_t(static_cast<std::make_unsigned_t<Unit>>(u));
}

// Reads a date of a valid shape without the general parser, which is slow
// enough to dominate reading a large file. Only ASCII counts, so an ANSI
// field reads as its decoded text would.
template<typename Unit>
Q_ALWAYS_INLINE QDate parseShapedDate(const Unit *from, const Unit *to, const DateShape &shape)
{
    int numbers[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (; from != to; ++from) {
        const char16_t c = unit(*from);
        if (c >= '0' && c <= '9') {
            if (++digits[part] > 4)
                return {};
            numbers[part] = numbers[part] * 10 + (c - '0');
        } else if (c == uchar(shape.separator) && digits[part] > 0 && part < 2) {
            ++part;
        } else {
            return {};
        }
    }
    if (part != 2)
        return {};
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        if (shape.order[i] == 'd' && digits[i] <= 2)
            day = numbers[i];
        else if (shape.order[i] == 'M' && digits[i] <= 2)
            month = numbers[i];
        else if (shape.order[i] == 'y' && digits[i] == 4)
            year = numbers[i];
        else
            return {};
    }
    return QDate(year, month, day); // invalid when the day does not exist
}

// An ASCII word in any case; the general comparison is slow enough to show
// in a large file's read.
template<typename Unit>
inline bool isWord(const Unit *from, const Unit *to, const char *lower)
{
    for (; from != to; ++from) {
        const char16_t u = unit(*from);
        if (!*lower || (u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u) != char16_t(*lower++))
            return false;
    }
    return !*lower;
}

// Only what the writer produces: sign, digits, the locale's decimal separator.
// A thousands separator means another locale wrote the file.
template<typename Unit>
inline bool parseFixed(const Unit *from, const Unit *to, char16_t separator, double *value)
{
    QVarLengthArray<char, 64> plain(to - from);
    bool digits = false;
    bool point = false;
    for (qsizetype i = 0; from + i != to; ++i) {
        const char16_t c = unit(from[i]);
        if (c >= '0' && c <= '9') {
            digits = true;
            plain[i] = char(c);
        } else if (c == separator && !point) {
            point = true;
            plain[i] = '.';
        } else if (c == '-' && i == 0) {
            plain[i] = '-';
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    const char *end = plain.data() + plain.size();
    const auto result = std::from_chars(plain.data(), end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

// A value from its decoded text, and the error naming the field: out of line.
QVariant readDecoded(const FieldDef &field, const char16_t *from, const char16_t *to, const Conventions &conventions);
QVariant readDecoded(const FieldDef &field, const char *from, const char *to, const Conventions &conventions);
[[noreturn]] void notValid(const FieldDef &field, const char16_t *from, const char16_t *to, const char *what);
[[noreturn]] void notValid(const FieldDef &field, const char *from, const char *to, const char *what);

// A value from a field of a line, null when the field is empty. Throws
// AppError("'<text>' is not a valid … for field '<name>'").
template<typename Unit>
Q_ALWAYS_INLINE QVariant readValue(const FieldDef &field, const Unit *from, const Unit *to, const Conventions &conventions)
{
    if (from == to)
        return {};
    if (field.type == FieldType::Currency || field.type == FieldType::Float) {
        // An ANSI byte is its character only below 0x80.
        const char16_t separator = sizeof(Unit) == 1 ? char16_t(uchar(conventions.separator)) : conventions.decimal.unicode();
        if (separator) {
            double number = 0;
            if (!parseFixed(from, to, separator, &number))
                notValid(field, from, to, "floating point value");
            return number;
        }
    } else if (field.type == FieldType::Boolean) {
        if (isWord(from, to, "true"))
            return true;
        if (isWord(from, to, "false"))
            return false;
        notValid(field, from, to, "boolean value");
    } else if (field.type == FieldType::Date && conventions.date.valid) {
        const QDate date = parseShapedDate(from, to, conventions.date);
        if (!date.isValid())
            notValid(field, from, to, "date");
        return date;
    }
    return readDecoded(field, from, to, conventions);
}

} // namespace GridFile

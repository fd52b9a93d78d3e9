#include "GridFormat.h"

#include "AnsiCodec.h"
#include "AppError.h"
#include "Formats.h"
#include "GridValues.h"
#include "Money.h"

#include <algorithm>
#include <cstring>

namespace GridFile {

namespace {

const QChar Tab = QLatin1Char('\t');

// "#.00000": five decimals, no digit before the separator below 1.
QString coefficientText(double value)
{
    QString text = Formats::fixed(value, 5);
    const QString zero = QLatin1String("0") + Formats::decimalSeparator();
    if (text.startsWith(zero))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1Char('-') + zero))
        text.remove(1, 1);
    return text;
}

const DateShape &dateShape()
{
    static DateShape shape;
    const QString format = Formats::shortDateFormat();
    if (shape.format == format)
        return shape;
    shape = DateShape();
    shape.format = format;
    int part = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (part == 3 || (c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y')))
            return shape;
        qsizetype run = 0;
        while (i < format.size() && format.at(i) == c)
            ++i, ++run;
        if (c == QLatin1Char('y') ? run != 4 : run > 2)
            return shape;
        shape.order[part] = char(c.unicode());
        shape.width[part++] = int(run);
        if (i == format.size())
            break;
        const QChar separator = format.at(i++);
        if (separator.unicode() >= 0x80 || separator.isLetterOrNumber() || separator == QLatin1Char('\'')
            || (shape.separator && shape.separator != separator.toLatin1()))
            return shape;
        shape.separator = separator.toLatin1();
    }
    shape.valid = part == 3 && shape.separator && shape.order[0] != shape.order[1] && shape.order[1] != shape.order[2]
                  && shape.order[0] != shape.order[2];
    return shape;
}

// Writes a date of the short date format as QDate::toString would; false
// where that one must (another shape, a year outside 1..9999).
bool appendDate(QByteArray &out, const QDate &date, const DateShape &shape)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day); // one calendar conversion, not one per part
    if (!shape.valid || year < 1 || year > 9999)
        return false;
    char buffer[16];
    char *p = buffer;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            *p++ = shape.separator;
        const int number = shape.order[i] == 'd' ? day : shape.order[i] == 'M' ? month : year;
        const int width = shape.order[i] == 'y' ? 4 : number >= 10 ? 2 : shape.width[i];
        for (int w = width - 1, n = number; w >= 0; --w, n /= 10)
            p[w] = char('0' + n % 10);
        p += width;
    }
    out.append(buffer, p - buffer);
    return true;
}

// A value as valueText() gives it, appended in code page 1254.
void appendValue(QByteArray &out, const FieldDef &field, const QVariant &value, const Conventions &style)
{
    if (value.isNull())
        return;
    char number[64];
    switch (field.type) {
    case FieldType::Text: {
        const qsizetype from = out.size();
        Ansi::encodeTo(value.toString(), out);
        for (char *p = out.data() + from, *end = out.data() + out.size(); p != end; ++p) {
            if (*p == '\t' || *p == '\r' || *p == '\n')
                *p = ' ';
        }
        return;
    }
    case FieldType::Date:
        if (appendDate(out, value.toDate(), style.date))
            return;
        break;
    case FieldType::Currency:
    case FieldType::Float: {
        const char separator = style.separator;
        const bool coefficient = field.type == FieldType::Float;
        // Amounts in kuruş, as the grid shows and the runs post them.
        const double shown = coefficient ? value.toDouble() : Money::rounded(value.toDouble());
        int length = separator ? Formats::fixedAscii(shown, coefficient ? 5 : Formats::currencyDecimals(), number) : -1;
        if (length < 0)
            break;
        char *p = number;
        char *const end = number + length;
        std::replace(p, end, '.', separator);
        // "#.00000": no digit before the separator below 1.
        const qsizetype sign = *p == '-' ? 1 : 0;
        if (coefficient && end - p > sign + 1 && p[sign] == '0' && p[sign + 1] == separator) {
            std::memmove(p + sign, p + sign + 1, size_t(end - p - sign - 1));
            --length;
        }
        out.append(number, length);
        return;
    }
    case FieldType::Boolean:
        out.append(value.toBool() ? "True" : "False");
        return;
    default:
        break;
    }
    Ansi::encodeTo(valueText(field, value), out);
}

} // namespace

Conventions::Conventions()
    : date(dateShape()), decimal(Formats::decimalSeparator()), separator(decimal.unicode() < 0x80 ? decimal.toLatin1() : 0)
{
}

// A text cut to its field's size, as the store keeps it.
QStringView fitted(const FieldDef &field, QStringView text)
{
    return field.size > 0 ? text.left(field.size) : text;
}

namespace {

[[noreturn]] void notValid(const FieldDef &field, QStringView text, const char *what)
{
    throw AppError(QStringLiteral("'%1' is not a valid %2 for field '%3'").arg(text.toString(), QLatin1String(what), field.name));
}

// The values read from their decoded text: all but flags, amounts,
// coefficients and dates of the short date format's shape, unless an ANSI
// file's byte cannot show the decimal separator.
QVariant readText(const FieldDef &field, QStringView text, const Conventions &conventions)
{
    switch (field.type) {
    case FieldType::Text:
        return fitted(field, text).toString();
    case FieldType::Date: {
        const QDate date = Formats::parseShortDate(text.toString());
        if (!date.isValid())
            notValid(field, text, "date");
        return date;
    }
    case FieldType::DateTime: {
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        const QDate date = Formats::parseShortDate((blank < 0 ? text : text.left(blank)).toString());
        const QTime time = blank < 0 ? QTime(0, 0) : QTime::fromString(text.mid(blank + 1).toString(), Formats::longTimeFormat());
        if (!date.isValid() || !time.isValid())
            notValid(field, text, "date and time");
        return QDateTime(date, time);
    }
    case FieldType::Currency:
    case FieldType::Float:
        return readValue(field, text.utf16(), text.utf16() + text.size(), conventions);
    case FieldType::Integer: {
        bool ok = false;
        const qlonglong number = text.toString().toLongLong(&ok);
        if (!ok)
            notValid(field, text, "integer value");
        return number;
    }
    case FieldType::Boolean: // read by readValue()
        break;
    }
    return text.toString();
}

} // namespace

QVariant readDecoded(const FieldDef &field, const char16_t *from, const char16_t *to, const Conventions &conventions)
{
    return readText(field, QStringView(from, to), conventions);
}

QVariant readDecoded(const FieldDef &field, const char *from, const char *to, const Conventions &conventions)
{
    TextBuffer buffer;
    return readText(field, fieldText(from, to, buffer), conventions);
}

void notValid(const FieldDef &field, const char16_t *from, const char16_t *to, const char *what)
{
    notValid(field, QStringView(from, to), what);
}

void notValid(const FieldDef &field, const char *from, const char *to, const char *what)
{
    TextBuffer buffer;
    notValid(field, fieldText(from, to, buffer), what);
}

QString valueText(const FieldDef &field, const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (field.type) {
    case FieldType::Text: {
        QString text = value.toString();
        for (QChar &c : text) {
            if (c == Tab || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                c = QLatin1Char(' ');
        }
        return text;
    }
    case FieldType::Date:
        return Formats::shortDate(value.toDate());
    case FieldType::DateTime:
        return Formats::dateTime(value.toDateTime());
    case FieldType::Currency:
        return Formats::fixed(Money::rounded(value.toDouble()), Formats::currencyDecimals());
    case FieldType::Float:
        return coefficientText(value.toDouble());
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return value.toString();
}

QVariant parseValue(const FieldDef &field, const QString &text)
{
    return parseValue(field, QStringView(text));
}

QVariant parseValue(const FieldDef &field, QStringView text)
{
    return readValue(field, text.utf16(), text.utf16() + text.size(), Conventions());
}

QByteArray content(RowStore &store)
{
    QByteArray out;
    const QList<FieldDef> &fields = store.fields();
    out.reserve(qsizetype(store.recordCount() + 1) * 16 * (fields.size() + 1));
    for (int f = 0; f < fields.size(); ++f) {
        if (f > 0)
            out.append('\t');
        Ansi::encodeTo(fields.at(f).name, out);
    }
    out.append("\r\n");
    const Conventions style;
    for (int r = 0; r < store.recordCount(); ++r) {
        for (int f = 0; f < fields.size(); ++f) {
            if (f > 0)
                out.append('\t');
            appendValue(out, fields.at(f), store.valueAt(r, f), style);
        }
        out.append("\r\n");
    }
    return out;
}

} // namespace GridFile

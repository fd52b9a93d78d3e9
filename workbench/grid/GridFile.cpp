#include "GridFile.h"

#include "AnsiCodec.h"
#include "AppError.h"
#include "Formats.h"
#include "Money.h"
#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <new>
#include <type_traits>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// A character of a decoded text or a byte of an ANSI one, as a number.
template<typename Unit>
char16_t unit(Unit u)
{
    return char16_t(static_cast<std::make_unsigned_t<Unit>>(u));
}

// Reads a date of a valid shape without the general parser, which is slow
// enough to dominate reading a large file. Only ASCII counts, so an ANSI
// field reads as its decoded text would.
template<typename Unit>
QDate parseShapedDate(const Unit *from, const Unit *to, const DateShape &shape)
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

QDate parseDate(QStringView text, const DateShape &shape)
{
    if (!shape.valid)
        return Formats::parseShortDate(text.toString());
    return parseShapedDate(text.utf16(), text.utf16() + text.size(), shape);
}

[[noreturn]] void notValid(const FieldDef &field, QStringView text, const char *what)
{
    throw AppError(QStringLiteral("'%1' is not a valid %2 for field '%3'").arg(text.toString(), QLatin1String(what), field.name));
}

// An ASCII word in any case; the general comparison is slow enough to show
// in a large file's read.
bool isWord(QStringView text, const char *lower)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!*lower || (u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u) != char16_t(*lower++))
            return false;
    }
    return !*lower;
}

// Only what the writer produces: sign, digits, the locale's decimal separator.
// A thousands separator means another locale wrote the file.
template<typename Unit>
bool parseFixed(const Unit *from, const Unit *to, char16_t separator, double *value)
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

// A text cut to its field's size, as the store keeps it.
QStringView fitted(const FieldDef &field, QStringView text)
{
    return field.size > 0 ? text.left(field.size) : text;
}

// The locale's conventions as the writer and reader need them, looked up
// once per file rather than once per value.
struct Conventions
{
    const DateShape &date = dateShape();
    QChar decimal = Formats::decimalSeparator();
    char separator = decimal.unicode() < 0x80 ? decimal.toLatin1() : 0; // the writer's, when ASCII
};

QVariant parseIn(const FieldDef &field, QStringView text, const Conventions &conventions)
{
    if (text.isEmpty())
        return {};
    switch (field.type) {
    case FieldType::Text:
        return fitted(field, text).toString();
    case FieldType::Date: {
        const QDate date = parseDate(text, conventions.date);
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
    case FieldType::Float: {
        double number = 0;
        if (!parseFixed(text.utf16(), text.utf16() + text.size(), conventions.decimal.unicode(), &number))
            notValid(field, text, "floating point value");
        return number;
    }
    case FieldType::Integer: {
        bool ok = false;
        const qlonglong number = text.toString().toLongLong(&ok);
        if (!ok)
            notValid(field, text, "integer value");
        return number;
    }
    case FieldType::Boolean:
        if (isWord(text, "true"))
            return true;
        if (isWord(text, "false"))
            return false;
        notValid(field, text, "boolean value");
    }
    return text.toString();
}

// A column's texts repeat (account codes, flags): one shared string per
// distinct text saves an allocation per value and the memory of the copies.
// The previous value is tried first; a column with more distinct texts than
// its table holds is free text and stops being looked up.
class SharedTexts
{
    // Compared inline and from the end: a column's texts are short and tend
    // to differ in their last characters (numbered codes and names), where a
    // call to the general comparison would cost more than the comparing.
    static bool sameText(QStringView a, QStringView b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = a.size() - 1; i >= 0; --i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }


public:
    explicit SharedTexts(qsizetype columns) : m_columns(columns) {}

    // The shared string, valid until the next call.
    const QString &text(int column, QStringView value)
    {
        Column &seen = m_columns[column];
        if (sameText(seen.last, value))
            return seen.last;
        if (!seen.freeText) {
            const auto found = seen.table.constFind(value);
            if (found != seen.table.constEnd())
                return found.value();
        }
        seen.last = value.toString();
        if (seen.table.size() < Limit)
            seen.table.emplace(QStringView(seen.last), seen.last); // the key views the stored copy, which never changes
        else
            seen.freeText = true;
        return seen.last;
    }

private:
    static constexpr qsizetype Limit = 256;
    struct Column
    {
        QString last;
        QHash<QStringView, QString> table;
        bool freeText = false;
    };
    QVarLengthArray<Column, 16> m_columns;
};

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
    return parseIn(field, text, Conventions());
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

void write(RowStore &store, const QString &path)
{
    if (!store.isOpen())
        return;
    QByteArray bytes;
    {
        ControlsDisabled quiet(store);
        bytes = content(store);
    }
    TextFile::writeAll(path, bytes);
}

void read(RowStore &store, const QString &path)
{
    readContent(store, TextFile::readAll(path), QFileInfo(path).fileName());
}

namespace {

// A field's text: in place when the file was decoded whole, decoded from
// code page 1254 into the buffer otherwise.
QStringView fieldText(const char16_t *from, const char16_t *to, QVarLengthArray<char16_t, 256> &)
{
    return QStringView(from, to);
}

QStringView fieldText(const char *from, const char *to, QVarLengthArray<char16_t, 256> &buffer)
{
    buffer.resize(to - from);
    Ansi::decodeTo(QByteArrayView(from, to), buffer.data());
    return QStringView(buffer.data(), buffer.size());
}

// Makes a value in its slot of a row: a temporary and a swap per value
// were a large part of reading a file.
template<typename Make>
void makeIn(QVariant &slot, Make make)
{
    if (slot.isValid()) // an invalid QVariant holds nothing to let go
        slot.~QVariant();
    try {
        new (&slot) QVariant(make());
    } catch (...) {
        new (&slot) QVariant();
        throw;
    }
}

// Amounts, coefficients and dates straight from the line, before any
// decoding; false leaves the field to parseIn(), which also words the error.
template<typename Unit>
bool readPlain(const FieldDef &field, const Unit *from, const Unit *to, const Conventions &conventions, QVariant &cell)
{
    switch (field.type) {
    case FieldType::Currency:
    case FieldType::Float: {
        double number = 0;
        // An ANSI byte is its character only below 0x80.
        const char16_t separator = sizeof(Unit) == 1 ? char16_t(uchar(conventions.separator)) : conventions.decimal.unicode();
        if (!separator || !parseFixed(from, to, separator, &number))
            return false;
        makeIn(cell, [&] { return QVariant(number); });
        return true;
    }
    case FieldType::Date: {
        const QDate date = conventions.date.valid ? parseShapedDate(from, to, conventions.date) : QDate();
        if (!date.isValid())
            return false;
        makeIn(cell, [&] { return QVariant(date); });
        return true;
    }
    default:
        return false;
    }
}

template<typename Unit>
void readLines(RowStore &store, const Unit *at, const Unit *const end, const QString &sourceName)
{
    if (at == end)
        return;
    if (!store.isOpen())
        store.open();

    ControlsDisabled quiet(store);
    HooksDisabled noHooks(store);
    store.empty();

    // Lines end in CR LF, CR or LF; the last one may lack its end. Fields are cut at tabs.
    QVarLengthArray<const Unit *, 32> cuts; // each field's start and end
    auto nextLine = [&]() {
        cuts.clear();
        cuts.append(at);
        for (; at != end; ++at) {
            const auto unit = static_cast<std::make_unsigned_t<Unit>>(*at);
            if (unit > '\r') // most units: one test each
                continue;
            if (unit == '\r' || unit == '\n')
                break;
            if (unit == '\t') {
                cuts.append(at);
                cuts.append(at + 1);
            }
        }
        cuts.append(at);
        if (at != end && *at++ == '\r' && at != end && *at == '\n')
            ++at;
        return int(cuts.size() / 2);
    };
    QVarLengthArray<char16_t, 256> buffer;
    auto field = [&](int i) { return fieldText(cuts[2 * i], cuts[2 * i + 1], buffer); };

    QList<int> target;
    for (int i = 0, n = nextLine(); i < n; ++i)
        target.append(store.fieldIndex(field(i).toString()));
    const QList<FieldDef> &fields = store.fields();

    const Conventions conventions;
    SharedTexts shared(fields.size());
    int firstSkipped = 0;
    for (int l = 2; at != end; ++l) {
        if (nextLine() != target.size()) {
            if (!firstSkipped)
                firstSkipped = l;
            continue;
        }
        // The row goes in whole or not at all: a bad value leaves no half-read row.
        QVariantList row(fields.size());
        QVariant *cells = row.data();
        try {
            for (int c = 0; c < target.size(); ++c) {
                const int f = target.at(c);
                if (f < 0 || cuts[2 * c] == cuts[2 * c + 1])
                    continue;
                const FieldDef &def = fields.at(f);
                if (readPlain(def, cuts[2 * c], cuts[2 * c + 1], conventions, cells[f]))
                    continue;
                const QStringView text = field(c);
                if (def.type == FieldType::Text)
                    makeIn(cells[f], [&]() -> QVariant { return shared.text(f, fitted(def, text)); });
                else
                    makeIn(cells[f], [&] { return parseIn(def, text, conventions); });
            }
        } catch (const AppError &error) {
            store.first();
            throw PartialRead(QStringLiteral("%1, line %2: %3").arg(sourceName).arg(l).arg(error.message()), l);
        }
        store.appendLoaded(std::move(row));
    }
    store.first();
    if (firstSkipped)
        throw PartialRead(QStringLiteral("Invalid stream format"), firstSkipped);
}

} // namespace

void readContent(RowStore &store, const QByteArray &bytes, const QString &sourceName)
{
    // The writer's ANSI files are read from their bytes, each field decoded
    // where it is used; a file with a byte-order mark is decoded first.
    if (Ansi::encodingOf(bytes) == Ansi::Encoding::Ansi) {
        readLines(store, bytes.constData(), bytes.constData() + bytes.size(), sourceName);
    } else {
        const QString text = Ansi::decodeFile(bytes);
        const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
        readLines(store, units, units + text.size(), sourceName);
    }
}

QString Lock::lockPath(const QString &gridFile)
{
    return gridFile + QStringLiteral(".lock");
}

Lock::Lock(const QString &gridFile, const QString &company, const QString &period)
{
    // The lock file stays: removing it could part two openers on two files.
    m_fd = ::open(QFile::encodeName(lockPath(gridFile)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return;
    int result;
    do
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(m_fd);
        m_fd = -1;
        if (held)
            throw AppError(QStringLiteral("Firma %1, dönem %2 başka bir KORVEN'de açık. Aynı tablo iki yerde birden "
                                          "açık olursa bir satırın fişi iki kez oluşturulabilir. Lütfen önce "
                                          "diğerini kapatın.")
                               .arg(company, period));
    }
}

Lock::~Lock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

} // namespace GridFile

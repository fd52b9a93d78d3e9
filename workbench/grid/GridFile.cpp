#include "GridFile.h"

#include "AnsiCodec.h"
#include "AppError.h"
#include "Formats.h"
#include "TextFile.h"

#include <QFileInfo>

namespace GridFile {
namespace {

const QChar Tab = QLatin1Char('\t');
const QLatin1String Eol("\r\n");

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
// ("d.MM.yyyy" → day, month, year and '.'); empty when it has another shape.
struct DateShape
{
    QString format;
    char order[3] = {0, 0, 0}; // 'd', 'M', 'y'
    QChar separator;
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
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            if (part == 3)
                return shape;
            shape.order[part++] = char(c.unicode());
            while (i < format.size() && format.at(i) == c)
                ++i;
        } else {
            if (!shape.separator.isNull() && shape.separator != c)
                return shape;
            shape.separator = c;
            ++i;
        }
    }
    shape.valid = part == 3 && !shape.separator.isNull();
    return shape;
}

// Reads a date of the short date format without the general parser, which is
// slow enough to dominate reading a large file.
QDate parseDate(const QString &text)
{
    const DateShape &shape = dateShape();
    if (!shape.valid)
        return Formats::parseShortDate(text);
    int numbers[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            if (++digits[part] > 4)
                return {};
            numbers[part] = numbers[part] * 10 + (c.unicode() - '0');
        } else if (c == shape.separator && digits[part] > 0 && part < 2) {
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
    return QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
}

[[noreturn]] void notValid(const FieldDef &field, const QString &text, const char *what)
{
    throw AppError(QStringLiteral("'%1' is not a valid %2 for field '%3'").arg(text, QLatin1String(what), field.name));
}

// Only what the writer produces: sign, digits, the locale's decimal separator.
// A thousands separator means another locale wrote the file.
bool parseFixed(const QString &text, double *value)
{
    const QChar separator = Formats::decimalSeparator();
    QString plain;
    plain.reserve(text.size());
    bool digits = false;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            plain.append(c);
        } else if (c == separator && !point) {
            point = true;
            plain.append(QLatin1Char('.'));
        } else if (c == QLatin1Char('-') && i == 0) {
            plain.append(c);
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    bool ok = false;
    *value = plain.toDouble(&ok);
    return ok;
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
        return Formats::fixed(value.toDouble(), Formats::currencyDecimals());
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
    if (text.isEmpty())
        return {};
    switch (field.type) {
    case FieldType::Text:
        return RowStore::convert(field, text);
    case FieldType::Date: {
        const QDate date = parseDate(text);
        if (!date.isValid())
            notValid(field, text, "date");
        return date;
    }
    case FieldType::DateTime: {
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        const QDate date = Formats::parseShortDate(blank < 0 ? text : text.left(blank));
        const QTime time = blank < 0 ? QTime(0, 0) : QTime::fromString(text.mid(blank + 1), Formats::longTimeFormat());
        if (!date.isValid() || !time.isValid())
            notValid(field, text, "date and time");
        return QDateTime(date, time);
    }
    case FieldType::Currency:
    case FieldType::Float: {
        double number = 0;
        if (!parseFixed(text, &number))
            notValid(field, text, "floating point value");
        return number;
    }
    case FieldType::Integer: {
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok);
        if (!ok)
            notValid(field, text, "integer value");
        return number;
    }
    case FieldType::Boolean:
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        notValid(field, text, "boolean value");
    }
    return text;
}

QByteArray content(RowStore &store)
{
    QString text;
    const QList<FieldDef> &fields = store.fields();
    for (int f = 0; f < fields.size(); ++f) {
        if (f > 0)
            text += Tab;
        text += fields.at(f).name;
    }
    text += Eol;
    for (int r = 0; r < store.recordCount(); ++r) {
        for (int f = 0; f < fields.size(); ++f) {
            if (f > 0)
                text += Tab;
            text += valueText(fields.at(f), store.valueAt(r, f));
        }
        text += Eol;
    }
    return Ansi::encode(text);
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

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

void readContent(RowStore &store, const QByteArray &bytes, const QString &sourceName)
{
    const QStringList lines = splitLines(Ansi::decodeFile(bytes));
    if (lines.isEmpty())
        return;
    if (!store.isOpen())
        store.open();

    ControlsDisabled quiet(store);
    HooksDisabled noHooks(store);
    store.empty();

    const QStringList header = lines.first().split(Tab);
    QList<int> target;
    for (const QString &name : header)
        target.append(store.fieldIndex(name));

    bool skipped = false;
    for (int l = 1; l < lines.size(); ++l) {
        const QStringList values = lines.at(l).split(Tab);
        if (values.size() != header.size()) {
            skipped = true;
            continue;
        }
        store.append();
        try {
            for (int c = 0; c < values.size(); ++c) {
                if (target.at(c) < 0 || values.at(c).isEmpty())
                    continue;
                store.setValue(target.at(c), parseValue(store.fields().at(target.at(c)), values.at(c)));
            }
        } catch (const AppError &error) {
            store.cancel();
            store.first();
            throw AppError(QStringLiteral("%1, line %2: %3").arg(sourceName).arg(l + 1).arg(error.message()));
        }
        store.post();
    }
    store.first();
    if (skipped)
        throw AppError(QStringLiteral("Invalid stream format"));
}

} // namespace GridFile

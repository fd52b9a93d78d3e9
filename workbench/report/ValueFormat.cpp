#include "ValueFormat.h"

#include "Formats.h"
#include "Money.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include <cmath>

namespace Report::ValueFormat {
namespace {

const QDate serialEpoch(1899, 12, 30);

QString group(const QString &digits, QChar thousands)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += thousands;
        out += digits.at(i);
    }
    return out;
}

// Splits a mask into its ';' sections, quotes respected.
QStringList sections(const QString &mask)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.append(cur);
    return out;
}

QString applyMask(const QString &mask, double value, QChar decimal, QChar thousands)
{
    // Prefix literals, the digit pattern, suffix literals.
    QString prefix, suffix, pattern;
    int state = 0; // 0 prefix, 1 pattern, 2 suffix
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (state == 0 ? prefix : suffix) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            if (state == 1)
                state = 2;
            continue;
        }
        const bool digitChar = c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',')
                               || c == QLatin1Char('.');
        if (digitChar && state < 2) {
            state = 1;
            pattern += c;
        } else {
            if (state == 1)
                state = 2;
            (state == 0 ? prefix : suffix) += c;
        }
    }
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const bool grouping = intPart.contains(QLatin1Char(','));

    QString digits = QString::number(std::fabs(value), 'f', maxFrac);
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    QString frac = digits.section(QLatin1Char('.'), 1, 1);
    while (frac.size() > minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouping)
        whole = group(whole, thousands);
    QString body = whole;
    if (!frac.isEmpty())
        body += decimal + frac;
    if (body.isEmpty() && pattern.isEmpty())
        return prefix + suffix;
    return prefix + body + suffix;
}

} // namespace

QString plainNumber(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), Formats::decimalSeparator());
    return text;
}

QString formatFloat(const QString &mask, double value, QChar decimal, QChar thousands)
{
    if (mask.isEmpty())
        return plainNumber(value);
    const QStringList parts = sections(mask);
    if (value == 0 && parts.size() >= 3 && !parts.at(2).isEmpty())
        return applyMask(parts.at(2), 0, decimal, thousands);
    if (value < 0 && parts.size() >= 2 && !parts.at(1).isEmpty())
        return applyMask(parts.at(1), value, decimal, thousands);
    QString text = applyMask(parts.at(0), value, decimal, thousands);
    // A value that rounds to zero shows no minus sign.
    const bool allZero = !std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
    if (value < 0 && !allZero)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString formatPercent(const QString &pattern, double value, QChar decimal, QChar thousands)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%') || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        if (pattern.at(i + 1) == QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool left = false;
        if (j < pattern.size() && pattern.at(j) == QLatin1Char('-')) {
            left = true;
            ++j;
        }
        int width = 0, prec = -1;
        while (j < pattern.size() && pattern.at(j).isDigit())
            width = width * 10 + pattern.at(j++).digitValue();
        // Some templates write the precision after a comma.
        if (j < pattern.size() && (pattern.at(j) == QLatin1Char('.') || pattern.at(j) == QLatin1Char(','))) {
            ++j;
            prec = 0;
            while (j < pattern.size() && pattern.at(j).isDigit())
                prec = prec * 10 + pattern.at(j++).digitValue();
        }
        if (j >= pattern.size())
            break;
        const QChar type = pattern.at(j).toLower();
        QString text;
        switch (type.unicode()) {
        case 'd': text = QString::number(qint64(std::llround(value))); break;
        case 'f':
        case 'n':
        case 'm': {
            const int decimals = prec >= 0 ? prec : (type == QLatin1Char('m') ? Formats::currencyDecimals() : 2);
            // Two decimals are kuruş: rounded as the grid shows and the runs post them.
            const double shown = decimals == 2 ? Money::rounded(value) : value;
            QString digits = QString::number(std::fabs(shown), 'f', decimals);
            QString whole = digits.section(QLatin1Char('.'), 0, 0);
            const QString frac = digits.section(QLatin1Char('.'), 1, 1);
            if (type != QLatin1Char('f'))
                whole = group(whole, thousands);
            text = whole + (frac.isEmpty() ? QString() : decimal + frac);
            if (shown < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]"))))
                text.prepend(QLatin1Char('-'));
            if (type == QLatin1Char('m'))
                text = Formats::locale().toCurrencyString(shown, Formats::locale().currencySymbol(), decimals);
            break;
        }
        case 'e': text = QString::number(value, 'E', prec >= 0 ? prec : 15).replace(QLatin1Char('.'), decimal); break;
        case 'g':
        default: text = QString::number(value, 'g', prec > 0 ? prec : 15).replace(QLatin1Char('.'), decimal); break;
        }
        if (text.size() < width)
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
        i = j;
    }
    return out;
}

QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    const QLocale &loc = Formats::locale();
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < pattern.size() && pattern.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = pattern.indexOf(c, i + 1);
            out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        qsizetype n = 0;
        switch (lc.unicode()) {
        case 'd':
            n = run(lc);
            if (n == 1) out += QString::number(d.day());
            else if (n == 2) out += QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
            else if (n == 3) out += loc.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else out += loc.dayName(d.dayOfWeek(), QLocale::LongFormat);
            afterHour = false;
            break;
        case 'm':
            n = run(lc);
            if (afterHour && n <= 2)
                out += n == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
            else if (n == 1) out += QString::number(d.month());
            else if (n == 2) out += QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
            else if (n == 3) out += loc.monthName(d.month(), QLocale::ShortFormat);
            else out += loc.monthName(d.month(), QLocale::LongFormat);
            afterHour = false;
            break;
        case 'y':
            n = run(lc);
            out += n <= 2 ? QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0')) : QString::number(d.year());
            break;
        case 'h':
            n = run(lc);
            out += n == 1 ? QString::number(t.hour()) : QStringLiteral("%1").arg(t.hour(), 2, 10, QLatin1Char('0'));
            afterHour = true;
            break;
        case 'n':
            n = run(lc);
            out += n == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
            break;
        case 's':
            n = run(lc);
            out += n == 1 ? QString::number(t.second()) : QStringLiteral("%1").arg(t.second(), 2, 10, QLatin1Char('0'));
            break;
        case 'z':
            n = run(lc);
            out += n == 1 ? QString::number(t.msec()) : QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
            break;
        case '/':
            n = 1;
            out += Formats::shortDateFormat().contains(QLatin1Char('.')) ? QLatin1Char('.') : QLatin1Char('/');
            break;
        default:
            n = 1;
            out += c;
            if (c != QLatin1Char(':') && c != QLatin1Char(' '))
                afterHour = false;
        }
        i += n;
    }
    return out;
}

double toSerial(const QDateTime &value)
{
    return double(serialEpoch.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromSerial(double days)
{
    const double whole = std::floor(days);
    const QDate date = serialEpoch.addDays(qint64(whole));
    return QDateTime(date, QTime(0, 0).addMSecs(int(std::llround((days - whole) * 86400000.0))));
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

QString format(const QVariant &value, const DisplayFormat &fmt, ReportDataset::FieldType type)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const QMetaType::Type vt = QMetaType::Type(value.typeId());
    const bool isDate = vt == QMetaType::QDate || vt == QMetaType::QDateTime;
    const bool isNumber = ValueFormat::isNumber(value);
    const QChar decimal = fmt.decimalSeparator.isEmpty() ? Formats::decimalSeparator() : fmt.decimalSeparator.at(0);
    const QChar thousands = Formats::thousandsSeparator();

    if (fmt.kind == DisplayFormat::Numeric && isNumber) {
        if (fmt.formatStr.contains(QLatin1Char('%')))
            return formatPercent(fmt.formatStr, value.toDouble(), decimal, thousands);
        return formatFloat(fmt.formatStr, value.toDouble(), decimal, thousands);
    }
    if (fmt.kind == DisplayFormat::DateTime && (isDate || isNumber)) {
        const QDateTime moment = isNumber ? fromSerial(value.toDouble())
                                          : (vt == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime());
        return formatDateTime(fmt.formatStr.isEmpty() ? Formats::shortDateFormat() : fmt.formatStr, moment);
    }
    if (fmt.kind == DisplayFormat::Boolean && vt == QMetaType::Bool) {
        const QStringList texts = fmt.formatStr.split(QLatin1Char(','));
        if (texts.size() == 2)
            return value.toBool() ? texts.at(1) : texts.at(0);
    }
    switch (vt) {
    case QMetaType::QDate:
        return Formats::shortDate(value.toDate());
    case QMetaType::QDateTime:
        return type == ReportDataset::FieldType::Date ? Formats::shortDate(value.toDateTime().date())
                                                      : Formats::dateTime(value.toDateTime());
    case QMetaType::QTime:
        return Formats::longTime(value.toTime());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        if (type == ReportDataset::FieldType::Currency)
            return Formats::currency(value.toDouble());
        return plainNumber(value.toDouble());
    default:
        if (isNumber)
            return value.toString();
        return value.toString();
    }
}

} // namespace Report::ValueFormat

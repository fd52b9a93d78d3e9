#include "Formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Formats {
namespace {

struct Conventions
{
    QLocale locale;
    QString shortDate;
    QString longTime;
};

Conventions makeConventions(const QLocale &requested)
{
    QLocale loc = requested;
    if (loc.language() == QLocale::C)
        loc = QLocale(QLocale::Turkish, QLocale::Turkey);
    loc.setNumberOptions(QLocale::DefaultNumberOptions);
    Conventions c{loc, loc.dateFormat(QLocale::ShortFormat), loc.timeFormat(QLocale::LongFormat)};
    if (loc.language() == QLocale::Turkish)
        c.shortDate = QStringLiteral("d.MM.yyyy");
    // A long time format may carry a time zone; the desktop's does not.
    c.longTime.remove(QLatin1Char('t'));
    c.longTime = c.longTime.trimmed();
    if (loc.language() == QLocale::Turkish)
        c.longTime = QStringLiteral("HH:mm:ss");
    // Four-digit years, as the desktop shows them.
    if (!c.shortDate.contains(QLatin1String("yyyy")))
        c.shortDate.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return c;
}

Conventions &current()
{
    static Conventions c = makeConventions(QLocale::system());
    return c;
}

} // namespace

const QLocale &locale()
{
    return current().locale;
}

void setLocaleForTesting(const QLocale &loc)
{
    current() = makeConventions(loc == QLocale::c() ? QLocale::system() : loc);
}

QString shortDateFormat()
{
    return current().shortDate;
}

QString longTimeFormat()
{
    return current().longTime;
}

QChar decimalSeparator()
{
    return locale().decimalPoint().at(0);
}

QChar thousandsSeparator()
{
    return locale().groupSeparator().at(0);
}

int currencyDecimals()
{
    return 2;
}

QString shortDate(const QDate &date)
{
    return date.isValid() ? date.toString(shortDateFormat()) : QString();
}

QString longTime(const QTime &time)
{
    return time.isValid() ? time.toString(longTimeFormat()) : QString();
}

QString dateTime(const QDateTime &moment)
{
    if (moment.time() == QTime(0, 0))
        return shortDate(moment.date());
    return shortDate(moment.date()) + QLatin1Char(' ') + longTime(moment.time());
}

QDate parseShortDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, shortDateFormat());
    if (!d.isValid()) {
        // The desktop also takes one-digit days and months.
        QString loose = shortDateFormat();
        loose.replace(QLatin1String("dd"), QLatin1String("d")).replace(QLatin1String("MM"), QLatin1String("M"));
        d = QDate::fromString(t, loose);
    }
    return d;
}

QString fixed(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    if (s.startsWith(QLatin1Char('-')) && s.count(QLatin1Char('0')) == s.size() - 1 - (decimals > 0 ? 1 : 0))
        s.remove(0, 1); // no "-0,00"
    s.replace(QLatin1Char('.'), decimalSeparator());
    return s;
}

int fixedAscii(double value, int decimals, char *out)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e15 || decimals < 0 || decimals > 20)
        return -1;
    // Only a value with no more binary than decimal places can be an exact tie.
    const double scaled = std::ldexp(value, decimals + 1);
    char *end = scaled == std::trunc(scaled)
        ? std::to_chars(out, out + 64, value, std::chars_format::fixed, decimals + 1).ptr
        : nullptr;
    if (end && end[-1] == '5') {
        // An exact tie (the value has no more decimals than that): Qt rounds
        // it away from zero where to_chars would round it to even.
        end = end - 1;
        for (char *p = end - 1;; --p) {
            if (p < out || *p == '-') {
                std::memmove(p + 2, p + 1, size_t(end - p - 1));
                p[1] = '1';
                ++end;
                break;
            }
            if (*p == '.')
                continue;
            if (*p == '9') {
                *p = '0';
                continue;
            }
            ++*p;
            break;
        }
        if (decimals == 0 && end[-1] == '.')
            --end;
    } else {
        end = std::to_chars(out, out + 64, value, std::chars_format::fixed, decimals).ptr;
    }
    if (out[0] == '-' && std::all_of(out + 1, end, [](char c) { return c == '0' || c == '.'; })) {
        std::memmove(out, out + 1, size_t(end - out - 1)); // no "-0,00"
        --end;
    }
    return int(end - out);
}

double parseNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.remove(thousandsSeparator());
    t.replace(decimalSeparator(), QLatin1Char('.'));
    bool good = false;
    const double v = t.toDouble(&good);
    if (ok)
        *ok = good && !t.isEmpty();
    return good ? v : 0.0;
}

QString currency(double value)
{
    // A leading minus, as the desktop writes a negative amount, not brackets.
    const QString text = locale().toCurrencyString(std::abs(value), locale().currencySymbol(), currencyDecimals());
    const bool zero = std::abs(value) < 0.5 * std::pow(10.0, -currencyDecimals());
    return value < 0 && !zero ? QLatin1Char('-') + text : text;
}

QString grouped(qint64 value)
{
    return locale().toString(value);
}

} // namespace Formats

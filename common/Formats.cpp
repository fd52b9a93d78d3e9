#include "Formats.h"

#include "Money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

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
    if constexpr (std::numeric_limits<long double>::digits >= 64) {
        // With up to four decimals the value times 10^decimals is exact in a
        // 64-bit mantissa: rounding it (ties away from zero, as Qt does) gives
        // the digits without the general formatter.
        static const long double scale[] = {1, 10, 100, 1000, 10000};
        if (decimals <= 4) {
            const long double scaled = static_cast<long double>(value) * scale[decimals];
            const long double whole = std::trunc(scaled);
            auto n = static_cast<unsigned long long>(std::fabs(whole)) + (std::fabs(scaled - whole) >= 0.5L ? 1 : 0);
            char digits[24];
            int count = 0;
            do {
                digits[count++] = char('0' + n % 10);
                n /= 10;
            } while (n);
            while (count <= decimals)
                digits[count++] = '0';
            char *p = out;
            if (value < 0 && std::any_of(digits, digits + count, [](char c) { return c != '0'; }))
                *p++ = '-'; // no "-0,00"
            for (int i = count - 1; i >= 0; --i) {
                *p++ = digits[i];
                if (i == decimals && decimals > 0)
                    *p++ = '.';
            }
            return int(p - out);
        }
    }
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
    // In kuruş as it is posted; a leading minus, as the desktop writes a negative amount, not brackets.
    const qint64 kurus = Money::kurus(value);
    const QString text =
        locale().toCurrencyString(std::abs(Money::lira(kurus)), locale().currencySymbol(), currencyDecimals());
    return kurus < 0 ? QLatin1Char('-') + text : text;
}

QString grouped(qint64 value)
{
    return locale().toString(value);
}

} // namespace Formats

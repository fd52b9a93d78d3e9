#include "Money.h"

#include <charconv>
#include <cmath>

namespace Money {

qint64 kurus(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    const double magnitude = std::fabs(amount);
    // Beyond what a qint64 of kuruş holds the amount is no amount.
    if (magnitude >= 9e16)
        return amount < 0 ? -900000000000000000LL : 900000000000000000LL;
    int decimals = 7;
    if (magnitude >= 1)
        decimals = qBound(3, 15 - (int(std::floor(std::log10(magnitude))) + 1), 7);
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, decimals);
    qint64 whole = 0;
    const char *p = text;
    for (; p != result.ptr && *p != '.'; ++p)
        whole = whole * 10 + (*p - '0');
    // p is at the point; two kuruş digits and the one that rounds them follow.
    qint64 k = whole * 100 + (p[1] - '0') * 10 + (p[2] - '0');
    if (p[3] >= '5')
        ++k;
    return amount < 0 ? -k : k;
}

int fixedAscii(qint64 kurus, char *out)
{
    char *p = out;
    quint64 n = kurus < 0 ? quint64(0) - quint64(kurus) : quint64(kurus);
    if (kurus < 0)
        *p++ = '-';
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    while (count < 3)
        digits[count++] = '0';
    for (int i = count - 1; i >= 0; --i) {
        *p++ = digits[i];
        if (i == 2)
            *p++ = '.';
    }
    return int(p - out);
}

} // namespace Money

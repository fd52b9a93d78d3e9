#include "Money.h"

#include <cmath>

namespace Money {

qint64 kurus(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    const double magnitude = std::fabs(amount);
    // Beyond this the amount is no amount (and its kuruş would not fit below).
    if (magnitude >= 9e15)
        return amount < 0 ? -900000000000000000LL : 900000000000000000LL;
    // Seven decimals, one fewer for each digit past eight before the point, three at least.
    static const long double scale[] = {1e3L, 1e4L, 1e5L, 1e6L, 1e7L};
    static const qint64 perKurus[] = {10, 100, 1000, 10000, 100000};
    int step = 4;
    for (double limit = 1e8; step > 0 && magnitude >= limit; limit *= 10)
        --step;
    const qint64 digits = std::llround(static_cast<long double>(magnitude) * scale[step]);
    qint64 k = digits / perKurus[step];
    if ((digits % perKurus[step]) * 2 >= perKurus[step])
        ++k;
    return amount < 0 ? -k : k;
}

} // namespace Money

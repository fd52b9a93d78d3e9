#pragma once

#include <QtGlobal>

// Amounts in whole kuruş. The grid shows, files and posts every amount through
// these, so that what is shown is what is posted, before and after a restart.
namespace Money {

// The amount in kuruş, rounded half away from zero. The amount is first taken
// to seven decimals (fewer past fifteen significant digits): no amount the
// grid computes has more (kuruş times a five-decimal coefficient), so binary
// noise cannot turn 5446.8375 into 5446.837499… and round it down.
qint64 kurus(double amount);

// The double nearest to the kuruş count in lira: what SQL is sent.
inline double lira(qint64 kurus)
{
    return double(kurus) / 100.0;
}

// lira(kurus(amount)).
inline double rounded(double amount)
{
    return lira(kurus(amount));
}

} // namespace Money

#include "Progress.h"

#include "Formats.h"

#include <algorithm>

void Gauge::setMaxValue(qint64 value)
{
    if (value == 0)
        return;
    m_max = value;
    m_progress = std::clamp<qint64>(m_progress, 0, std::max<qint64>(m_max, 0));
}

void Gauge::setProgress(qint64 value)
{
    m_progress = std::clamp<qint64>(value, 0, std::max<qint64>(m_max, 0));
}

int Gauge::percentDone() const
{
    if (m_max <= 0)
        return 0;
    // Below 2^63 / 100 bytes the product cannot overflow.
    return int(m_progress * 100 / m_max);
}

int Progress::stripLeft(int percent)
{
    // The strip moves by p × 2.65 − 234 pixels, truncated toward zero. The
    // factor 2.65 is the double just below 2.65, so where p × 2.65 would be a
    // whole positive number the product falls short and truncation drops one
    // (100 % gives 30, not 31). In hundredths, exactly:
    const int n = percent * 265 - 23400;
    return n > 0 ? (n - 1) / 100 : n / 100;
}

QString Progress::bytes(qint64 count)
{
    return (count == 0 ? QString() : Formats::grouped(count)) + QStringLiteral(" Bayt");
}

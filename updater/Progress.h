#pragma once

#include <QString>

// The hidden gauge that turns byte counts into a percentage: a maximum
// (100 at start) and a progress, both 64-bit so files past 2 GB count
// right; a maximum of 0 is ignored.
class Gauge
{
public:
    void setMaxValue(qint64 value);
    void setProgress(qint64 value);
    qint64 maxValue() const { return m_max; }
    qint64 progress() const { return m_progress; }
    // progress × 100 ÷ maximum, rounded down.
    int percentDone() const;

private:
    qint64 m_max = 100;
    qint64 m_progress = 0;
};

namespace Progress {

// Left edge of the sliding strip picture for percentage p (0..100).
int stripLeft(int percent);

// A byte count as "#,### Bayt": grouped by thousands with the locale's
// separator; zero shows no digits at all.
QString bytes(qint64 count);

} // namespace Progress

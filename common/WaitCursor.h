#pragma once

#include <QApplication>
#include <QCursor>

// The SQL-wait or hour-glass cursor for as long as a job runs; the default
// cursor comes back when the job ends, also when it ends in a failure.
class WaitCursor
{
public:
    enum Kind { SqlWait, HourGlass };
    explicit WaitCursor(Kind kind = SqlWait)
    {
        QApplication::setOverrideCursor(QCursor(kind == SqlWait ? Qt::BusyCursor : Qt::WaitCursor));
    }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

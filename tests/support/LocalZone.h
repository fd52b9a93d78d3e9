#pragma once

#include <QByteArray>
#include <QtGlobal>

// A test case's local clock: TZ set to a rule while it runs, when one is
// given, and put back as it was afterwards.
class LocalZone
{
public:
    // Clocks go from Saturday 24:00 to Sunday 01:00 on the first Sunday of
    // September (as in Santiago): that Sunday has no midnight.
    static constexpr const char *kSkippedMidnight = "CLT4CLST,M9.1.6/24,M4.1.6/24";

    explicit LocalZone(const QByteArray &rule)
        : m_set(!rule.isEmpty()), m_hadOne(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ"))
    {
        if (m_set)
            qputenv("TZ", rule);
    }
    ~LocalZone()
    {
        if (m_set)
            m_hadOne ? qputenv("TZ", m_previous) : qunsetenv("TZ");
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    bool m_set;
    bool m_hadOne;
    QByteArray m_previous;
};

#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace hyt::test {

// Sets the process's local time zone for as long as it lives, then puts the
// one it found back.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_saved(qgetenv("TZ"))
    {
        use(zone);
    }
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

    static void use(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool m_had;
    QByteArray m_saved;
};

} // namespace hyt::test

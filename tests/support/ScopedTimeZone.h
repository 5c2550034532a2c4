#pragma once

#include <QByteArray>

#include <cstdlib>
#include <ctime>

// Sets the process time zone (TZ, then tzset) for the lifetime of the object and restores
// the previous one afterwards. Tests that touch local time run one at a time per process.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
    {
        const char *old = std::getenv("TZ");
        FHadOld = old != nullptr;
        if (old)
            FOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (FHadOld)
            setenv("TZ", FOld.constData(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool FHadOld = false;
    QByteArray FOld;
};

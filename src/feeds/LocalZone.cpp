#include "feeds/LocalZone.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>

namespace hyt {

namespace {

constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kZoneLifeMs = 60 * 1000;

struct ZoneCache {
    bool filled = false;
    QByteArray tz;
    QElapsedTimer age;
    QTimeZone zone;
};

const QTimeZone &localZone()
{
    thread_local ZoneCache cache;
    const QByteArray tz = qgetenv("TZ");
    if (!cache.filled || cache.tz != tz || cache.age.hasExpired(kZoneLifeMs)) {
        cache.filled = true;
        cache.tz = tz;
        cache.age.start();
        cache.zone = QTimeZone::systemTimeZone();
    }
    return cache.zone;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

} // namespace

std::optional<QDate> LocalZone::dayOf(const QDate &date, const QTime &time, int offsetFromUtc)
{
    const qint64 utc = (date.toJulianDay() - kUnixEpochJulianDay) * kSecondsPerDay
        + time.msecsSinceStartOfDay() / 1000 - offsetFromUtc;
    const QTimeZone &zone = localZone();
    if (!zone.isValid()) {
        const QDate local = QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).toLocalTime().date();
        return local.isValid() ? std::optional<QDate>(local) : std::nullopt;
    }
    const qint64 local = utc + zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC));
    const QDate day = QDate::fromJulianDay(floorDiv(local, kSecondsPerDay) + kUnixEpochJulianDay);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

} // namespace hyt

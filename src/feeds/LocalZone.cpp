#include "feeds/LocalZone.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>

#include <limits>

namespace hyt {

namespace {

constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kZoneLifeMs = 60 * 1000;

// The zone, and the stretch between two of its transitions that the last
// instant fell in: items of one feed mostly fall in the same stretch.
struct ZoneCache {
    bool filled = false;
    QByteArray tz;
    QElapsedTimer age;
    QTimeZone zone;
    qint64 from = 0; // the stretch [from, to) in seconds since the epoch, UTC
    qint64 to = 0;
    int offset = 0;
};

ZoneCache &localZone()
{
    thread_local ZoneCache cache;
    const QByteArray tz = qgetenv("TZ");
    if (!cache.filled || cache.tz != tz || cache.age.hasExpired(kZoneLifeMs)) {
        cache.filled = true;
        cache.tz = tz;
        cache.age.start();
        cache.zone = QTimeZone::systemTimeZone();
        cache.from = cache.to = 0;
    }
    return cache;
}

// Qt names no transition before the first or after the last change of offset
// it knows of, however it computes them (listed, or from a zone's rule).
qint64 secondsOf(const QTimeZone::OffsetData &transition, qint64 otherwise)
{
    return transition.atUtc.isValid() ? transition.atUtc.toSecsSinceEpoch() : otherwise;
}

int offsetAt(ZoneCache &cache, qint64 utc)
{
    if (utc >= cache.from && utc < cache.to)
        return cache.offset;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(utc, Qt::UTC);
    cache.offset = cache.zone.offsetFromUtc(at);
    cache.from = secondsOf(cache.zone.previousTransition(at.addSecs(1)), std::numeric_limits<qint64>::min());
    cache.to = secondsOf(cache.zone.nextTransition(at), std::numeric_limits<qint64>::max());
    return cache.offset;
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
    ZoneCache &cache = localZone();
    if (!cache.zone.isValid()) {
        const QDate local = QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).toLocalTime().date();
        return local.isValid() ? std::optional<QDate>(local) : std::nullopt;
    }
    const qint64 local = utc + offsetAt(cache, utc);
    const QDate day = QDate::fromJulianDay(floorDiv(local, kSecondsPerDay) + kUnixEpochJulianDay);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

} // namespace hyt

/*
 * Keeps two maps keyed by the address exactly as given: validators to send with the next request,
 * and the time before which the address is held back. Answers fill them through
 * rememberValidators() and noteRetryAfter(); addValidators() and heldBack() read them before a
 * load. The current time is always passed in.
 */
#include "platform/FetchCourtesy.h"

#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>

#include <algorithm>
#include <utility>

namespace hyt {

namespace {

// HTTP dates: IMF-fixdate, with the obsolete forms servers still send.
std::optional<QDateTime> httpDate(const QByteArray &value)
{
    // Collapsing blanks also turns the padded day of "Nov  6" into "Nov 6", which the last form
    // expects.
    const QString text = QString::fromLatin1(value).simplified();
    // RFC 850's weekday names the day of a year Qt reads as 19yy, so Qt would
    // refuse the date as inconsistent: that form is read without it.
    const QString withoutWeekday = text.mid(text.indexOf(QLatin1String(", ")) + 2);
    static const std::pair<bool, const char *> forms[] = {{false, "ddd, dd MMM yyyy HH:mm:ss 'GMT'"},
                                                          {true, "dd-MMM-yy HH:mm:ss 'GMT'"},
                                                          {false, "ddd MMM d HH:mm:ss yyyy"}};
    for (const auto &[dropWeekday, form] : forms) {
        QDateTime when = QLocale::c().toDateTime(dropWeekday ? withoutWeekday : text, QLatin1String(form));
        if (when.isValid()) {
            // Two-digit years are read as 19yy: 94 stays 1994, while 30 becomes 1930 and then
            // 2030.
            if (when.date().year() < 1970)
                when = when.addYears(100);
            // Keeps the clock reading and only relabels it as UTC; the parsed value is in local
            // time.
            when.setTimeZone(QTimeZone::utc());
            return when;
        }
    }
    return std::nullopt;
}

} // namespace

void FetchCourtesy::addValidators(const QString &address, QNetworkRequest &request) const
{
    const auto it = m_validators.find(address);
    if (it == m_validators.end())
        return;
    if (!it->second.etag.isEmpty())
        request.setRawHeader("If-None-Match", it->second.etag);
    if (!it->second.lastModified.isEmpty())
        request.setRawHeader("If-Modified-Since", it->second.lastModified);
}

// Replaces both values together, so an old Last-Modified never accompanies a new ETag.
void FetchCourtesy::rememberValidators(const QString &address, const QNetworkReply &reply)
{
    Validators validators{reply.rawHeader("ETag").trimmed(), reply.rawHeader("Last-Modified").trimmed()};
    if (validators.etag.isEmpty() && validators.lastModified.isEmpty())
        m_validators.erase(address);
    else
        m_validators[address] = std::move(validators);
}

void FetchCourtesy::noteRetryAfter(const QString &address, const QNetworkReply &reply, const QDateTime &now)
{
    const std::optional<std::chrono::seconds> wait = retryAfter(reply.rawHeader("Retry-After"), now);
    // A valid wait overwrites the earlier one even if shorter; an unusable header leaves it
    // standing.
    if (wait)
        m_heldUntil[address] = now.addSecs(wait->count());
}

bool FetchCourtesy::heldBack(const QString &address, const QDateTime &now) const
{
    const auto it = m_heldUntil.find(address);
    // The hold is over at the very second noted. Expired entries stay in the map and simply
    // compare as past.
    return it != m_heldUntil.end() && now < it->second;
}

std::optional<std::chrono::seconds> FetchCourtesy::retryAfter(const QByteArray &value, const QDateTime &now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::chrono::seconds longest = kLongestHold;
    bool number = false;
    const qlonglong seconds = text.toLongLong(&number);
    // "120" waits 120 seconds, "172800" is capped at 86400, and "0" or a negative number means no
    // wait.
    if (number)
        return seconds > 0 ? std::optional(std::chrono::seconds(std::min<qlonglong>(seconds, longest.count()))) : std::nullopt;
    // Digits past what an integer holds are seconds past the cap as well.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return longest;
    const std::optional<QDateTime> when = httpDate(text);
    if (!when)
        return std::nullopt;
    // A date five minutes after `now` gives 300.
    const qint64 wait = now.secsTo(*when);
    if (wait <= 0)
        return std::nullopt;
    return std::chrono::seconds(std::min<qint64>(wait, longest.count()));
}

} // namespace hyt

#include "feeds/SourceFetchLog.h"

namespace hyt {

void SourceFetchLog::record(const QString &address, const SourceFetchResult &result)
{
    m_last.insert(address, result);
    Q_EMIT recorded(address);
}

std::optional<SourceFetchResult> SourceFetchLog::last(const QString &address) const
{
    const auto it = m_last.constFind(address);
    if (it == m_last.constEnd())
        return std::nullopt;
    return *it;
}

QString SourceFetchLog::failureOf(const FetchResult &result)
{
    if (result.ok)
        return {};
    switch (result.failure) {
    case FetchResult::Failure::TimedOut:
        return timedOut();
    case FetchResult::Failure::TooLarge:
        return tooLarge();
    case FetchResult::Failure::HttpStatus:
        return serverError(result.httpStatus);
    case FetchResult::Failure::BadAddress:
        return badAddress();
    case FetchResult::Failure::NoFile:
        return noFile();
    case FetchResult::Failure::Unreadable:
        return unreadable();
    case FetchResult::Failure::Unreachable:
    case FetchResult::Failure::HeldBack:
    case FetchResult::Failure::None:
        break;
    }
    return cannotConnect();
}

} // namespace hyt

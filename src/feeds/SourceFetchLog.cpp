/*
 * Keeps one result per address; recording an address again replaces its earlier result.
 */
#include "feeds/SourceFetchLog.h"

namespace hyt {

void SourceFetchLog::record(const QString &address, const SourceFetchResult &result)
{
    m_last.insert(address, result);
    // Emitted after the insert, so a directly connected slot already finds the new result.
    Q_EMIT recorded(address);
}

std::optional<SourceFetchResult> SourceFetchLog::last(const QString &address) const
{
    const auto it = m_last.constFind(address);
    if (it == m_last.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace hyt

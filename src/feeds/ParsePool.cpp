#include "feeds/ParsePool.h"

#include <QThread>

#include <algorithm>

namespace hyt {

namespace {

// Past four, parsing outruns the one thread that stores what it parsed.
constexpr int kMostThreads = 4;

} // namespace

ParsePool::ParsePool()
{
    m_pool.setObjectName(QStringLiteral("feed parse"));
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kMostThreads));
}

ParsePool::~ParsePool()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void ParsePool::run(const CancelToken &token, std::function<void()> job)
{
    m_pool.start([token, job = std::move(job)] {
        if (!token.cancelled())
            job();
    });
}

} // namespace hyt

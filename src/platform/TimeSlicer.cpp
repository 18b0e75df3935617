#include "platform/TimeSlicer.h"

namespace hyt {

TimeSlicer::TimeSlicer(Pace pace, Step step, QObject *parent)
    : QObject(parent)
    , m_pace(pace)
    , m_step(std::move(step))
{
    m_next.setSingleShot(true);
    // A coarse timer may fire early: the spacing is a promise.
    m_next.setTimerType(Qt::PreciseTimer);
    connect(&m_next, &QTimer::timeout, this, &TimeSlicer::turn);
}

TimeSlicer::~TimeSlicer() = default;

std::chrono::milliseconds TimeSlicer::spacingLeft() const
{
    if (m_pace.spacing.count() <= 0 || !m_lastTurn.isValid())
        return std::chrono::milliseconds(0);
    const qint64 since = m_lastTurn.elapsed();
    return std::chrono::milliseconds(std::max<qint64>(0, m_pace.spacing.count() - since));
}

void TimeSlicer::wake()
{
    if (!m_next.isActive())
        m_next.start(spacingLeft());
}

void TimeSlicer::runNow()
{
    if (m_inTurn || m_next.isActive() || spacingLeft().count() > 0) {
        wake();
        return;
    }
    turn();
}

void TimeSlicer::stop()
{
    m_next.stop();
    m_lastTurn.invalidate();
}

void TimeSlicer::turn()
{
    m_next.stop();
    m_lastTurn.start();
    const std::weak_ptr<char> alive = m_alive;
    // The step may replace or drop what the slicer holds: it runs on a copy.
    const Step step = m_step;
    bool more = true;
    m_inTurn = true;
    do {
        more = step();
        if (alive.expired())
            return;
    } while (more && m_lastTurn.elapsed() < m_pace.turn.count());
    m_inTurn = false;
    if (more)
        wake();
    Q_EMIT turned();
}

} // namespace hyt

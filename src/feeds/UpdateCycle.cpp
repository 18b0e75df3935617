#include "feeds/UpdateCycle.h"

#include "feeds/FeedIngestion.h"
#include "feeds/NewItems.h"
#include "feeds/SourceFetchLog.h"
#include "feeds/TrayIconSwitch.h"
#include "store/DatabaseView.h"

#include <algorithm>
#include <vector>

namespace hyt {

namespace {

// Sources handed over per turn of the event loop: a pass of a thousand sources
// does not hold the loop while it sets out (the fetcher runs few at a time).
constexpr std::size_t kHandOverSlice = 50;

} // namespace

struct UpdateCycle::Pass {
    struct Source {
        QString address, id, name;
    };
    std::vector<Source> sources;
    std::size_t handedOver = 0;
    std::size_t stored = 0;
    int found = 0;
    void (UpdateCycle::*after)(bool) = nullptr;
};

UpdateCycle::UpdateCycle(FeedIngestion &ingestion, DatabaseView &sources, NewItems &newItems, TrayIconSwitch &tray,
                         QObject *parent)
    : QObject(parent)
    , m_ingestion(ingestion)
    , m_sources(sources)
    , m_newItems(newItems)
    , m_tray(tray)
{
    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer2.setObjectName(QStringLiteral("Timer2"));
    m_timer3.setObjectName(QStringLiteral("Timer3"));
    for (QTimer *timer : {&m_timer1, &m_timer2, &m_timer3})
        timer->setTimerType(Qt::PreciseTimer);
    m_timer1.setInterval(kBlinkInterval);
    m_timer2.setInterval(kCycleInterval);
    m_timer3.setInterval(kFirstPassDelay);
    connect(&m_timer1, &QTimer::timeout, this, &UpdateCycle::onTimer1);
    connect(&m_timer2, &QTimer::timeout, this, &UpdateCycle::onTimer2);
    connect(&m_timer3, &QTimer::timeout, this, &UpdateCycle::onTimer3);
}

UpdateCycle::~UpdateCycle()
{
    if (m_pass)
        m_ingestion.cancelCollecting();
}

void UpdateCycle::resetSharedState()
{
    m_timer2Ticks = 1;
    setPopupPending(0);
    m_newItems.reset();
}

void UpdateCycle::setPopupPending(qint16 value)
{
    const bool changed = value != m_popupPending;
    m_popupPending = value;
    if (changed)
        Q_EMIT popupPendingChanged(value != 0);
}

void UpdateCycle::start()
{
    m_timer3.start();
}

void UpdateCycle::onTimer1()
{
    m_blinkPhase = qint16((m_blinkPhase + 1) % 2);
    m_tray.TraySetIcon(m_blinkPhase);
}

void UpdateCycle::onTimer2()
{
    if (m_timer2Ticks == kTicksPerPass) {
        m_timer2Ticks = 1;
        // A pass that outlasts four ticks is let finish; the count starts over.
        if (!m_pass)
            runPass(&UpdateCycle::afterCyclePass);
    }
    ++m_timer2Ticks;
}

void UpdateCycle::onTimer3()
{
    m_timer3.stop();
    if (!m_pass)
        runPass(&UpdateCycle::afterFirstPass);
}

void UpdateCycle::afterFirstPass(bool found)
{
    if (found) {
        setPopupPending(-1);
        m_timer1.start();
    } else {
        m_timer2.start();
    }
}

void UpdateCycle::afterCyclePass(bool found)
{
    if (!found)
        return;
    setPopupPending(-1);
    m_timer1.start();
    m_timer2.stop();
}

void UpdateCycle::popupOpened()
{
    m_timer2.stop();
    m_timer1.stop();
    m_tray.TraySetIcon(0);
}

void UpdateCycle::popupClosed()
{
    m_timer2.start();
    m_timer1.stop();
    m_newItems.reset();
}

void UpdateCycle::runPass(void (UpdateCycle::*after)(bool))
{
    m_pass = std::make_unique<Pass>();
    m_pass->after = after;
    std::vector<Pass::Source> &sources = m_pass->sources;
    // Re-read the sources so that ones added or ticked since the last pass take part.
    m_sources.setRecordSource(QString::fromLatin1(kSourcesQuery));
    if (m_sources.refresh()) {
        for (; !m_sources.isEof(); m_sources.moveNext()) {
            const QVariant address = m_sources.value(QStringLiteral("lj"));
            const QVariant id = m_sources.value(QStringLiteral("id"));
            const QVariant name = m_sources.value(QStringLiteral("bt"));
            if (address.isNull() || id.isNull() || name.isNull())
                continue;
            sources.push_back({address.toString(), id.toString(), name.toString()});
        }
    }
    if (sources.empty())
        finishPass();
    else
        handOver();
}

void UpdateCycle::handOver()
{
    Pass *pass = m_pass.get();
    const std::size_t end = std::min(pass->sources.size(), pass->handedOver + kHandOverSlice);
    for (; pass->handedOver < end; ++pass->handedOver) {
        const Pass::Source &source = pass->sources[pass->handedOver];
        m_ingestion.RssXmlPrasekk(source.address, source.id, source.name,
                                  [this, pass, address = source.address](const SourceFetchResult &fetched) {
                                      if (m_pass.get() != pass)
                                          return;
                                      if (m_fetchLog)
                                          m_fetchLog->record(address, fetched);
                                      sourceStored(fetched.newItems);
                                  });
    }
    if (end < pass->sources.size()) {
        QMetaObject::invokeMethod(this, [this, pass] {
            if (m_pass.get() == pass)
                handOver();
        }, Qt::QueuedConnection);
    }
}

void UpdateCycle::sourceStored(int found)
{
    m_pass->found += found;
    if (++m_pass->stored == m_pass->sources.size())
        finishPass();
}

void UpdateCycle::finishPass()
{
    const bool found = m_pass->found > 0;
    const auto after = m_pass->after;
    // The pass may be the caller's own stack frame's owner: destroy it last.
    std::unique_ptr<Pass> done = std::move(m_pass);
    (this->*after)(found);
    Q_EMIT passFinished(found);
}

} // namespace hyt

#include "feeds/UpdateCycle.h"

#include "feeds/CollectingPass.h"
#include "feeds/FeedIngestion.h"
#include "feeds/NewItems.h"
#include "feeds/PassSupplier.h"
#include "feeds/SourceFetchLog.h"
#include "store/DatabaseView.h"
#include "store/SourceTable.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace hyt {

namespace {

// Sources set out per turn of the event loop: a pass of a thousand sources
// does not hold the loop while it starts (the fetcher runs few at a time).
constexpr std::size_t kHandOverSlice = 50;

} // namespace

struct UpdateCycle::Pass {
    std::unique_ptr<CollectingPass> collecting;
    std::size_t started = 0; // loads set out
    std::size_t stored = 0;
    int found = 0;
    void (UpdateCycle::*after)(bool) = nullptr;
    // Cancelled with the pass: a supplier's answer then finds no one.
    CancelToken alive;
    ~Pass() { alive.cancel(); }
};

UpdateCycle::UpdateCycle(FeedIngestion &ingestion, DatabaseView &sources, NewItems &newItems, QObject *parent)
    : QObject(parent)
    , m_ingestion(ingestion)
    , m_sources(sources)
    , m_newItems(newItems)
{
    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer2.setObjectName(QStringLiteral("Timer2"));
    m_timer3.setObjectName(QStringLiteral("Timer3"));
    m_timer1.setInterval(kBlinkInterval);
    m_timer2.setInterval(kCycleInterval);
    m_timer3.setInterval(kFirstPassDelay);
    connect(&m_timer1, &QTimer::timeout, this, &UpdateCycle::onTimer1);
    connect(&m_timer2, &QTimer::timeout, this, &UpdateCycle::onTimer2);
    connect(&m_timer3, &QTimer::timeout, this, &UpdateCycle::onTimer3);
    for (QTimer *timer : {&m_timer1, &m_timer2, &m_timer3})
        timer->setTimerType(Qt::PreciseTimer);
}

// The pass, if one runs, drops its loads and what it has not stored.
UpdateCycle::~UpdateCycle() = default;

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
    Q_EMIT trayIconChanged(m_blinkPhase);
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

// Passes go on while the popup waits for the mouse: a feed that rolls over
// meanwhile would lose its items for good.
void UpdateCycle::afterFirstPass(bool found)
{
    if (found)
        waitForPopup();
    m_timer2.start();
}

void UpdateCycle::afterCyclePass(bool found)
{
    if (found)
        waitForPopup();
}

void UpdateCycle::waitForPopup()
{
    // An open popup shows what it was opened with; what came later waits for its closing.
    if (m_shownCount)
        return;
    setPopupPending(-1);
    if (!m_timer1.isActive())
        m_timer1.start();
}

void UpdateCycle::popupOpened()
{
    m_shownCount = m_newItems.count();
    m_timer2.stop();
    m_timer1.stop();
    Q_EMIT trayIconChanged(0);
}

void UpdateCycle::popupClosed()
{
    m_timer2.start();
    m_timer1.stop();
    // A pass that was under way when the popup opened may have stored more since.
    const std::optional<qint16> shown = std::exchange(m_shownCount, std::nullopt);
    if (shown && m_newItems.count() > *shown) {
        m_newItems.dropFirst(*shown);
        waitForPopup();
    } else {
        m_newItems.reset();
    }
}

void UpdateCycle::runPass(void (UpdateCycle::*after)(bool))
{
    m_pass = std::make_unique<Pass>();
    m_pass->after = after;
    if (!m_supplier) {
        collect({});
        return;
    }
    Pass *pass = m_pass.get();
    m_supplier->supply(pass->alive, [this, pass](const PassSupplier::Supplied &supplied) {
        if (m_pass.get() != pass)
            return;
        pass->found += supplied.found;
        collect(supplied.carried);
    });
}

void UpdateCycle::collect(const QStringList &carried)
{
    // Re-read the sources so that ones added or ticked since the last pass take part.
    const QSet<QString> notFetched(carried.begin(), carried.end());
    std::vector<CollectingPass::Source> sources;
    for (const SourceTable::Source &marked : SourceTable(m_sources).marked()) {
        if (!notFetched.contains(marked.address))
            sources.push_back({marked.address, marked.id, marked.name});
    }
    if (sources.empty()) {
        finishPass();
        return;
    }
    Pass *pass = m_pass.get();
    pass->collecting = m_ingestion.collect(std::move(sources), [this, pass](const CollectingPass::Stored &stored) {
        sourceStored(pass->collecting->address(stored.index), stored.read, stored.itemsRead, stored.found);
    });
    startLoads();
}

void UpdateCycle::startLoads()
{
    Pass *pass = m_pass.get();
    CollectingPass &collecting = *pass->collecting;
    const std::size_t end = std::min(collecting.size(), pass->started + kHandOverSlice);
    for (; pass->started < end; ++pass->started)
        collecting.load(pass->started);
    if (end < collecting.size()) {
        QMetaObject::invokeMethod(this, [this, pass] {
            if (m_pass.get() == pass)
                startLoads();
        }, Qt::QueuedConnection);
    }
}

void UpdateCycle::sourceStored(const QString &address, const FeedRead &read, int itemsRead, int found)
{
    record(address, read, itemsRead, found);
    m_pass->found += found;
    if (++m_pass->stored == m_pass->collecting->size())
        finishPass();
}

void UpdateCycle::record(const QString &address, const FeedRead &read, int itemsRead, int found)
{
    // A source held back was not fetched: its last fetch is still the one that said so.
    if (!m_fetchLog || read.heldBack)
        return;
    // Unchanged since the last pass: the same document, so the same items.
    if (read.unchanged) {
        const std::optional<SourceFetchResult> last = m_fetchLog->last(address);
        itemsRead = last ? last->itemsRead : 0;
    }
    m_fetchLog->record(address, {QDateTime::currentDateTime(), itemsRead, found, read.failure});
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

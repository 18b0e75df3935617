#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace hyt {

class DatabaseView;
class FeedIngestion;
struct FeedRead;
class NewItems;
class PassSupplier;
class SourceFetchLog;

// The background update cycle: a first pass ten seconds after start, then a
// pass on every fourth tick of a 61-second timer; when a pass finds new items
// the cycle stops, the tray icon blinks and the popup is asked for.
//
// While the popup waits for the mouse the passes go on: their items join
// NewItems and the blink goes on. While it is open no pass starts; the items
// of one that was under way wait for its closing, which empties only what it showed.
//
// A pass fetches every source marked for updating at once (the fetcher bounds
// how many run together); the ingestion's pass stores the documents strictly
// in the order of the sources query (see CollectingPass); the pass ends when
// the last is stored. The tick handlers are public so the owner's timers, and tests,
// drive them directly. The timers are precise: their intervals are kept
// exactly.
class UpdateCycle : public QObject {
    Q_OBJECT
public:
    static constexpr int kBlinkInterval = 1000;
    static constexpr int kCycleInterval = 61000;
    static constexpr int kFirstPassDelay = 10000;
    static constexpr qint16 kTicksPerPass = 5;

    // `sources` is the main window's view on the sources table; each pass reads
    // the marked sources through it.
    UpdateCycle(FeedIngestion &ingestion, DatabaseView &sources, NewItems &newItems, QObject *parent = nullptr);
    ~UpdateCycle() override;

    // The load's reset of the shared state: counter 1, nothing pending, NewItems empty.
    void resetSharedState();
    // Where each source's fetch in a pass is recorded; none when null.
    void setFetchLog(SourceFetchLog *log) { m_fetchLog = log; }
    // What brings some sources' items before each pass fetches the rest;
    // none when null. It must outlive the cycle or be unset first.
    void setSupplier(PassSupplier *supplier) { m_supplier = supplier; }
    // Switches Timer3 on: the first pass follows ten seconds later.
    void start();

    void onTimer1();
    void onTimer2();
    void onTimer3();

    // The popup shows the new items: the cycle and the blink stop, the icon is the program's own.
    void popupOpened();
    // The popup is gone: the cycle runs again, NewItems without what the popup showed.
    void popupClosed();

    QTimer &Timer1() { return m_timer1; }
    QTimer &Timer2() { return m_timer2; }
    QTimer &Timer3() { return m_timer3; }

    qint16 Timer2Ticks() const { return m_timer2Ticks; }
    qint16 BlinkPhase() const { return m_blinkPhase; }
    // True (-1) while new items wait for the popup.
    qint16 PopupPending() const { return m_popupPending; }
    void clearPopupPending() { setPopupPending(0); }
    bool passRunning() const { return m_pass != nullptr; }

Q_SIGNALS:
    // After every pass; `found` tells whether it stored new items.
    void passFinished(bool found);
    void popupPendingChanged(bool pending);
    // The tray's icon is to be picture `pictureIndex` of the main window's two
    // tray looks: 0 the program's icon, 1 the alternate one of the blink.
    void trayIconChanged(int pictureIndex);

private:
    struct Pass;

    void runPass(void (UpdateCycle::*after)(bool found));
    void collect(const QStringList &carried);
    void startLoads();
    void sourceStored(const QString &address, const FeedRead &read, int itemsRead, int found);
    void record(const QString &address, const FeedRead &read, int itemsRead, int found);
    void finishPass();
    void afterFirstPass(bool found);
    void afterCyclePass(bool found);
    void waitForPopup();
    void setPopupPending(qint16 value);

    FeedIngestion &m_ingestion;
    DatabaseView &m_sources;
    NewItems &m_newItems;
    SourceFetchLog *m_fetchLog = nullptr;
    PassSupplier *m_supplier = nullptr;

    QTimer m_timer1;
    QTimer m_timer2;
    QTimer m_timer3;
    qint16 m_timer2Ticks = 1;
    qint16 m_blinkPhase = 0;
    qint16 m_popupPending = 0;
    // While the popup is open: how many rows of NewItems it lists.
    std::optional<qint16> m_shownCount;

    std::unique_ptr<Pass> m_pass;
};

} // namespace hyt

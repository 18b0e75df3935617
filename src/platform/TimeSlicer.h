#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace hyt {

// Work done on the thread that owns the slicer in turns that hold its event
// loop for a short while only, so that timers, input and paints run between
// them; optionally with a least spacing between turns.
//
// Contract:
// - A turn calls `step` until it returns false (nothing more to do now) or
//   the turn has lasted `Pace::turn`; it takes one step at least, so a turn of
//   0 ms takes exactly one.
// - wake() says there is work: a turn comes from a timer, never from inside
//   wake(). With a spacing, that timer runs for what is left of the spacing
//   since the last turn began; without one, or when it is over, it runs for
//   0 ms. A turn already waiting is neither moved nor doubled.
// - A turn that ends with work left wakes the next one, so each next turn
//   comes from a timer after whatever else is pending.
// - runNow() takes a turn inside the call when none is waiting, none is under
//   way (a step calls it) and the spacing is over; otherwise it is wake().
//   Work handed in then stays behind work already waiting.
// - stop() drops the waiting turn and forgets the last one: the next turn
//   need not wait for the spacing.
// - `step` may destroy the slicer; nothing of it is touched after that.
// - turned() is emitted after each turn (unless the step destroyed it).
class TimeSlicer : public QObject {
    Q_OBJECT
public:
    struct Pace {
        std::chrono::milliseconds turn{0};
        std::chrono::milliseconds spacing{0};
    };
    // True while there is more to do.
    using Step = std::function<bool()>;

    TimeSlicer(Pace pace, Step step, QObject *parent = nullptr);
    ~TimeSlicer() override;

    void wake();
    void runNow();
    void stop();
    // A turn waits for its timer.
    bool isWaiting() const { return m_next.isActive(); }

Q_SIGNALS:
    void turned();

private:
    void turn();
    std::chrono::milliseconds spacingLeft() const;

    Pace m_pace;
    Step m_step;
    QTimer m_next;
    bool m_inTurn = false;
    // Since the last turn began; invalid before the first and after stop().
    QElapsedTimer m_lastTurn;
    // Gone when the slicer is: a step that destroyed it is seen.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

} // namespace hyt

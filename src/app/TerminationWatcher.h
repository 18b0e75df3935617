#pragma once

#include <QObject>

class QSocketNotifier;

namespace hyt {

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the event loop, so the
// program ends through its own exit path instead of dying mid-step.
class TerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

Q_SIGNALS:
    void terminationRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace hyt

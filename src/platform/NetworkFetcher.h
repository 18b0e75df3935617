#pragma once

#include "platform/Fetcher.h"

#include <QObject>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace hyt {

// Fetcher over one shared QNetworkAccessManager; local files are read directly.
class NetworkFetcher final : public QObject, public Fetcher {
    Q_OBJECT
public:
    struct Limits {
        std::chrono::milliseconds timeout{30000};
        qint64 maxBytes = 16 * 1024 * 1024;
        int maxRedirects = 5;
        int perHost = 6;   // as browsers do
        int inAll = 64;
    };

    explicit NetworkFetcher(QObject *parent = nullptr);
    NetworkFetcher(Limits limits, QObject *parent = nullptr);
    ~NetworkFetcher() override;

    std::shared_ptr<FetchTicket> fetch(const QString &address, Done done) override;

    const Limits &limits() const { return m_limits; }

private:
    class Job;
    class Ticket;
    struct Queue;

    void startNetworkJob(const std::shared_ptr<Job> &job);
    void finishJob(const std::shared_ptr<Job> &job, const FetchResult &result);
    void cancelJob(const std::shared_ptr<Job> &job);
    void deliver(const std::shared_ptr<Job> &job, const FetchResult &result);
    void releaseSlot(const std::shared_ptr<Job> &job);
    void pump();

    Limits m_limits;
    QNetworkAccessManager *m_manager;
    std::unique_ptr<Queue> m_queue;
};

} // namespace hyt

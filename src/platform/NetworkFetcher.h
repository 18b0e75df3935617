#pragma once

#include "platform/Fetcher.h"
#include "platform/JsonPoster.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSslConfiguration;

namespace hyt {

class FetchCourtesy;

// Fetcher over one shared QNetworkAccessManager; local files are read directly.
// Loads go through the proxy that ProxySetting names. Posts share the loads'
// limits and queue.
class NetworkFetcher final : public QObject, public Fetcher, public JsonPoster {
    Q_OBJECT
public:
    using Done = Fetcher::Done;   // the same as JsonPoster's

    // A load's bounds, unless a test or a benchmark sets its own; the words
    // for a failed load quote them.
    static constexpr std::chrono::seconds kTimeout{30};
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    static constexpr int kMaxRedirects = 5;

    struct Limits {
        std::chrono::milliseconds timeout{kTimeout};
        qint64 maxBytes = kMaxBytes;
        int maxRedirects = kMaxRedirects;
        int perHost = 6;   // as browsers do
        // A host that answers over HTTP/2 carries this many loads at once on its
        // one connection (Qt's own stream allowance) instead of perHost.
        int perHttp2Host = 100;
        // Connections' worth: a host on HTTP/2 takes one while it has loads.
        int inAll = 64;
    };

    explicit NetworkFetcher(QObject *parent = nullptr);
    NetworkFetcher(Limits limits, QObject *parent = nullptr);
    // `accept` is every load's Accept header: the media types of the documents
    // wanted, which the layers above know; "*/*" when not given.
    NetworkFetcher(Limits limits, QByteArray accept, QObject *parent = nullptr);
    ~NetworkFetcher() override;

    std::shared_ptr<FetchTicket> fetch(const QString &address, Done done) override;
    std::shared_ptr<FetchTicket> fetchForPass(const QString &address, Done done) override;
    void forgetDocument(const QString &address) override;
    std::shared_ptr<FetchTicket> post(const QUrl &address, const QByteArray &json, JsonPoster::Done done) override;

    const Limits &limits() const { return m_limits; }
    // The clock that Retry-After is measured by; the system's unless a test sets one.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    // Whom https loads trust: the system's certificates unless a test or a
    // benchmark names its own.
    void setTlsConfiguration(const QSslConfiguration &configuration);

private:
    class Job;
    class Ticket;
    struct Queue;

    std::shared_ptr<FetchTicket> start(const QString &address, Done done, bool forPass);
    std::shared_ptr<FetchTicket> queue(const std::shared_ptr<Job> &job);
    void startNetworkJob(const std::shared_ptr<Job> &job);
    void answered(const std::shared_ptr<Job> &job, QNetworkReply *reply);
    void finishJob(const std::shared_ptr<Job> &job, const FetchResult &result);
    void cancelJob(const std::shared_ptr<Job> &job);
    void deliver(const std::shared_ptr<Job> &job, const FetchResult &result);
    void releaseSlot(const std::shared_ptr<Job> &job);
    void pump();
    bool canStart(const QString &hostKey) const;
    int slotsFor(const QString &hostKey, int running) const;
    void noteProtocol(const QString &hostKey, const QNetworkReply &reply);

    Limits m_limits;
    QByteArray m_accept;
    QNetworkAccessManager *m_manager;
    std::unique_ptr<Queue> m_queue;
    std::unique_ptr<FetchCourtesy> m_courtesy;
    std::unique_ptr<QSslConfiguration> m_tls;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTimeUtc(); };
};

} // namespace hyt

#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QThread;

namespace hyt::test {

// A small HTTP/1.1 server for tests, listening on one loopback address only.
// It runs on a thread of its own, so a delayed answer never holds up the
// client's event loop. Every answer closes its connection. A plain server
// answers a TLS client's hello with 400 and closes, as web servers do.
class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;   // e.g. {"Content-Type", "text/xml; charset=gbk"}
        int delayMs = 0;            // wait this long before answering
        bool gzip = false;          // send the body gzip-compressed with Content-Encoding: gzip
        bool omitLength = false;    // no Content-Length: the body ends when the connection closes
        int trickleMs = 0;          // send the body a byte at a time, this many ms apart
        // Validators: sent as ETag and Last-Modified; a request whose If-None-Match or
        // If-Modified-Since matches is answered 304 without a body.
        QByteArray etag;
        QByteArray lastModified;
    };

    // A certificate and its key, PEM files, for answering over TLS.
    struct Tls {
        QString certificateFile;
        QString keyFile;
    };

    // Refuses any address outside 127.0.0.0/8 and ::1.
    explicit LoopbackHttpServer(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    // Answers over TLS, on 127.0.0.1; url() then gives https addresses.
    explicit LoopbackHttpServer(const Tls &tls);
    ~LoopbackHttpServer();

    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    quint16 port() const;
    QHostAddress address() const;
    // "http://<address>:<port>" + path (path starts with '/'), https over TLS.
    QString url(const QString &path) const;

    // Answers requests for `path` (query string included in the match when given).
    void setResponse(const QString &path, const Response &response);
    // Answers paths without a response of their own; 404 when unset.
    void setFallback(std::function<Response(const QString &path)> fallback);
    // Answers every request from its path and body (a POST's, 1 MiB at most),
    // before the responses set and the fallback are asked; called on the
    // server's thread.
    void setHandler(std::function<Response(const QString &path, const QByteArray &body)> handler);
    // Adds this delay to every answer.
    void setExtraDelay(int ms);

    int requestCount(const QString &path) const;
    int totalRequests() const;
    // TLS hellos a plain server refused.
    int tlsHellos() const;
    // Requests received and not answered yet (nor dropped by the client).
    int inFlight() const;
    // The most requests ever held at once: received, not yet answered (nor
    // dropped by the client). The client cannot send another on a freed slot
    // before this server has answered, so the count has no race with it.
    int peakInFlight() const;
    // The raw request head (request line and headers) last received for the path.
    QByteArray lastRequestHead(const QString &path) const;
    // Every byte written to clients so far, heads and bodies.
    qint64 bytesSent() const;

private:
    class Worker;
    friend class Worker;

    void start(quint16 port);
    Response responseFor(const QString &path, const QByteArray &body) const;
    void recordRequest(const QString &path, const QByteArray &head);
    void recordAnswered();
    void recordTlsHello();

    mutable QMutex m_mutex;
    std::map<QString, Response> m_responses;
    std::function<Response(const QString &)> m_fallback;
    std::function<Response(const QString &, const QByteArray &)> m_handler;
    std::map<QString, int> m_counts;
    std::map<QString, QByteArray> m_heads;
    int m_total = 0;
    int m_tlsHellos = 0;
    qint64 m_bytesSent = 0;
    int m_inFlight = 0;
    int m_peakInFlight = 0;
    int m_extraDelay = 0;

    QHostAddress m_address;
    quint16 m_port = 0;
    std::optional<Tls> m_tls;
    std::unique_ptr<QThread> m_thread;
    Worker *m_worker = nullptr;
};

} // namespace hyt::test

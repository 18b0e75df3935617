#pragma once

#include <QProcess>
#include <QSslConfiguration>
#include <QString>

#include <vector>

namespace hyt::test {

// Feeds over HTTP/2 and TLS on 127.0.0.1 only (tests/tools/h2_feed_server.py),
// with the self-signed test certificate of tests/fixtures/tls, which a
// fetcher trusts through tlsConfiguration(). Each host is a port of its own; /feed<N>.xml is a
// document of `itemsPerFeed` items answered `delayMs` late, /peak the most feed
// requests the host held at once.
class Http2FeedServer {
public:
    Http2FeedServer(int hosts, int delayMs, int itemsPerFeed = 2);
    ~Http2FeedServer();
    Http2FeedServer(const Http2FeedServer &) = delete;
    Http2FeedServer &operator=(const Http2FeedServer &) = delete;

    // False, and why, when Python's h2 is missing, and on Windows.
    bool started() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // "https://127.0.0.1:<port of host>" + path; hosts count from 0.
    QString url(int host, const QString &path) const;
    QSslConfiguration tlsConfiguration() const { return m_tls; }

private:
    QProcess m_process;
    std::vector<quint16> m_ports;
    QSslConfiguration m_tls;
    QString m_error;
};

} // namespace hyt::test

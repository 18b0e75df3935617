#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTcpServer>

namespace hyt::test {

// A SOCKS5 proxy for tests on 127.0.0.1 that connects nowhere: it accepts any
// CONNECT without authentication, records the target ("host:port") and the
// request head that comes through the tunnel, and answers that request itself
// with `answer` (a whole HTTP response). It lives on the test's thread, so
// the test must run the event loop while loads go through it.
class LoopbackSocksProxy : public QObject {
public:
    explicit LoopbackSocksProxy(QByteArray answer);

    quint16 port() const { return m_server.serverPort(); }
    QStringList targets() const { return m_targets; }
    QList<QByteArray> heads() const { return m_heads; }

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QByteArray m_answer;
    QStringList m_targets;
    QList<QByteArray> m_heads;
};

} // namespace hyt::test

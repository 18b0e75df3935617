/*
 * Plays both a SOCKS5 proxy and the web server behind it, without an outgoing connection. Each
 * socket carries its stage and its unread bytes as properties, and one loop in serve() takes it
 * from greeting to CONNECT to the tunnelled request, whose head is recorded and answered with the
 * fixed bytes.
 */
#include "support/LoopbackSocksProxy.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace hyt::test {

namespace {

enum Stage { Greeting, Request, Tunnel, Done };

// The target of a CONNECT request in `buffer`, and the request's length; 0 while incomplete, -1 when refused.
qsizetype connectRequest(const QByteArray &buffer, QString &target)
{
    // The fifth byte is needed early: it holds the length of a host name.
    if (buffer.size() < 5)
        return 0;
    // Version 5 and command 1, CONNECT, are accepted.
    if (buffer.at(0) != 5 || buffer.at(1) != 1)
        return -1;
    const int type = quint8(buffer.at(3));
    qsizetype length = 0;
    QString host;
    if (type == 1) {
        // Header, IPv4 address and port: 10 bytes.
        length = 4 + 4 + 2;
        if (buffer.size() >= length)
            host = QHostAddress(quint32(quint8(buffer.at(4))) << 24 | quint32(quint8(buffer.at(5))) << 16
                                | quint32(quint8(buffer.at(6))) << 8 | quint32(quint8(buffer.at(7))))
                       .toString();
    } else if (type == 3) {
        const int nameLength = quint8(buffer.at(4));
        // One length byte precedes the name, so "a.com" makes 4 + 1 + 5 + 2 = 12.
        length = 4 + 1 + nameLength + 2;
        if (buffer.size() >= length)
            host = QString::fromLatin1(buffer.mid(5, nameLength));
    } else {
        return -1;
    }
    if (buffer.size() < length)
        return 0;
    // High byte first: 0x01 0xBB is 256 + 187 = 443.
    const int port = quint8(buffer.at(length - 2)) << 8 | quint8(buffer.at(length - 1));
    target = host + u':' + QString::number(port);
    return length;
}

} // namespace

LoopbackSocksProxy::LoopbackSocksProxy(QByteArray answer)
    : m_answer(std::move(answer))
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

void LoopbackSocksProxy::serve(QTcpSocket *socket)
{
    socket->setParent(this);
    socket->setProperty("stage", int(Greeting));
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        // One read may hold several stages or part of one, so the loop runs until bytes are
        // lacking; the rest is stored for the next read.
        for (;;) {
            const int stage = socket->property("stage").toInt();
            if (stage == Greeting) {
                // The second byte counts the methods offered: 05 01 00 is complete at 3 bytes.
                if (buffer.size() < 2 || buffer.size() < 2 + quint8(buffer.at(1)))
                    break;
                buffer.remove(0, 2 + quint8(buffer.at(1)));
                // The length is given because the bytes include a zero. Method 0 means no
                // authentication.
                socket->write(QByteArray("\x05\x00", 2));
                socket->setProperty("stage", int(Request));
            } else if (stage == Request) {
                QString target;
                const qsizetype length = connectRequest(buffer, target);
                if (length < 0) {
                    socket->abort();
                    return;
                }
                if (length == 0)
                    break;
                buffer.remove(0, length);
                m_targets << target;
                socket->write(QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
                socket->setProperty("stage", int(Tunnel));
            } else if (stage == Tunnel) {
                const qsizetype end = buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    break;
                m_heads << buffer.left(end + 4);
                buffer.clear();
                socket->write(m_answer);
                socket->disconnectFromHost();
                // Later bytes are dropped, so a connection gets one answer.
                socket->setProperty("stage", int(Done));
            } else {
                buffer.clear();
                break;
            }
        }
        socket->setProperty("buffer", buffer);
    });
}

} // namespace hyt::test

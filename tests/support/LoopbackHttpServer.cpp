/*
 * Serves canned HTTP/1.1 answers on a loopback socket from a thread of its own and counts what
 * clients ask for. Construction blocks until the worker on that thread is listening, so the port
 * is known afterwards. For each connection the worker gathers bytes until the request is complete,
 * records it, asks the owner for a response and sends it at once or by timer. Responses, counters
 * and the extra delay are shared between the threads under one mutex, while sockets are handled on
 * the server thread alone.
 */
#include "support/LoopbackHttpServer.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace hyt::test {

namespace {

// The longest request head we accept before giving up on a connection.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// The longest request body we wait for.
constexpr qsizetype kMaxBodyBytes = 1024 * 1024;
// The first byte of a TLS client's hello.
constexpr char kTlsHandshakeRecord = 0x16;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// gzip framing (RFC 1952) through zlib: windowBits 15 + 16 selects the gzip wrapper.
QByteArray gzipCompress(const QByteArray &data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("LoopbackHttpServer: deflateInit2 failed");
    QByteArray out;
    // deflateBound gives the most that one Z_FINISH call can produce, so a single deflate without
    // a loop is enough; the 32 bytes are spare.
    out.resize(qsizetype(deflateBound(&stream, uLong(data.size()))) + 32);
    // zlib declares its input pointer non-const but only reads from it here.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    const qsizetype written = qsizetype(stream.total_out);
    // Comes before the result is checked, so that the throw below does not leak zlib's state.
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("LoopbackHttpServer: deflate did not finish");
    out.resize(written);
    return out;
}

bool hasHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The value of a request header, or empty.
QByteArray requestHeader(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Trimming also removes the '\r' that splitting at '\n' leaves behind. The first matching
        // line wins.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// A 304 when the request's validators match the response's own.
LoopbackHttpServer::Response conditional(const LoopbackHttpServer::Response &response, const QByteArray &head)
{
    LoopbackHttpServer::Response answer = response;
    if (!response.etag.isEmpty())
        answer.headers.append({"ETag", response.etag});
    if (!response.lastModified.isEmpty())
        answer.headers.append({"Last-Modified", response.lastModified});
    const QByteArray ifNoneMatch = requestHeader(head, "If-None-Match");
    const QByteArray ifModifiedSince = requestHeader(head, "If-Modified-Since");
    // The ETag takes precedence: If-Modified-Since counts only when the request has no
    // If-None-Match. Both are compared byte for byte, so a date has to be the same text, not
    // merely a later one.
    const bool unchanged = (!response.etag.isEmpty() && ifNoneMatch == response.etag)
        || (ifNoneMatch.isEmpty() && !response.lastModified.isEmpty() && ifModifiedSince == response.lastModified);
    if (unchanged && response.status == 200) {
        answer.status = 304;
        answer.body.clear();
        // Compressing the empty body would still produce a gzip header and trailer, and a 304 must
        // carry no body.
        answer.gzip = false;
    }
    return answer;
}

// The request target as sent, reduced to path and query when in absolute form.
QString requestTarget(const QByteArray &head)
{
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QByteArray line = head.left(lineEnd < 0 ? head.size() : lineEnd);
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() < 2)
        return QString();
    QByteArray target = parts.at(1);
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    return QString::fromLatin1(target);
}

} // namespace

// Lives on the server thread: owns the listening socket and every connection.
class LoopbackHttpServer::Worker : public QObject {
public:
    explicit Worker(LoopbackHttpServer *owner) : m_owner(owner) {}

    // Must run on this object's thread, since the server it creates becomes a child of this object
    // and Qt wants parent and child on one thread. On false, m_error holds the reason.
    bool listen(const QHostAddress &address, quint16 port, const std::optional<Tls> &tls)
    {
        m_server = tls ? tlsServer(*tls) : new QTcpServer(this);
        if (!m_server)
            return false;
        // Qt stops accepting at 30 waiting connections by default; the higher limit lets a burst
        // of clients through.
        m_server->setMaxPendingConnections(1024);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { acceptAll(); });
        // A TLS server hands a connection on only after its handshake, and says so here.
        QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { acceptAll(); });
        if (!m_server->listen(address, port)) {
            m_error = m_server->errorString();
            return false;
        }
        m_port = m_server->serverPort();
        return true;
    }

    void stop()
    {
        // The server goes first, so that no new connection arrives during the teardown.
        // Connections it still holds are its children and go with it. After a failed listen() it
        // may be null.
        if (m_server) {
            m_server->close();
            delete m_server;
            m_server = nullptr;
        }
        // Connections (and their pending timers, whose context they are) go with them.
        const auto sockets = findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
        for (QTcpSocket *socket : sockets) {
            // abort() can queue a deleteLater through `disconnected`; Qt drops that event once the
            // socket is deleted. The deletion also emits `destroyed`, which takes an unanswered
            // request off the in-flight count.
            socket->abort();
            delete socket;
        }
    }

    quint16 port() const { return m_port; }
    QString error() const { return m_error; }

private:
    // Connections come out of it once their handshake is done.
    QTcpServer *tlsServer(const Tls &tls)
    {
        QFile certificateFile(tls.certificateFile);
        QFile keyFile(tls.keyFile);
        if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read ") + tls.certificateFile + QStringLiteral(" or ") + tls.keyFile;
            return nullptr;
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certificateFile.readAll()));
        // The key is read as RSA, so the file has to hold an RSA key.
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        // Clients are not asked for a certificate of their own.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        auto *server = new QSslServer(this);
        server->setSslConfiguration(configuration);
        return server;
    }

    void acceptAll()
    {
        // Both signals can announce the same connection. The loop takes all that are waiting, so a
        // second call finds nothing left.
        while (m_server && m_server->hasPendingConnections()) {
            QTcpSocket *socket = m_server->nextPendingConnection();
            // Moves the socket from the server's ownership to the worker's, where stop() looks for
            // it.
            socket->setParent(this);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Bytes may already be waiting.
            if (socket->bytesAvailable() > 0)
                onReadyRead(socket);
        }
    }

    // TCP may split a request anywhere, so this can run several times for one request. The state
    // between calls sits in two properties of the socket: `hyt_buffer` holds the bytes of an
    // unfinished request, and `hyt_answering` says that the request has been taken and later bytes
    // are to be dropped.
    void onReadyRead(QTcpSocket *socket)
    {
        if (socket->property("hyt_answering").toBool()) {
            socket->readAll();   // a GET has no body; ignore anything after the head
            return;
        }
        QByteArray buffer = socket->property("hyt_buffer").toByteArray();
        buffer += socket->readAll();
        // A TLS record on a plain port: refused at once, as plain servers do.
        if (buffer.startsWith(kTlsHandshakeRecord)) {
            // Counted apart from requests: the connection never enters m_held, so the in-flight
            // count stays as it was, and the refusal goes out without any delay.
            m_owner->recordTlsHello();
            socket->setProperty("hyt_answering", true);
            Response refused;
            refused.status = 400;
            refused.body = "plain HTTP only";
            answer(socket, refused);
            return;
        }
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            // Without this bound, a client that never ends its head would make the buffer grow
            // forever.
            if (buffer.size() > kMaxHeadBytes) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            socket->setProperty("hyt_buffer", buffer);
            return;
        }
        const QByteArray head = buffer.left(end + 4);
        // A request's body (a POST's) is waited for, up to a bound.
        const qsizetype bodyLength = std::clamp<qsizetype>(requestHeader(head, "Content-Length").toLongLong(), 0, kMaxBodyBytes);
        // With the blank line found at 100 and a length of 20, the request is complete at 124
        // bytes.
        if (buffer.size() < end + 4 + bodyLength) {
            socket->setProperty("hyt_buffer", buffer);
            return;
        }
        socket->setProperty("hyt_buffer", QVariant());
        socket->setProperty("hyt_answering", true);

        const QString target = requestTarget(head);
        // Recorded before the response is looked up, so a handler or fallback that asks for the
        // counts finds its own request included. The next call belongs to this one: it notes the
        // socket whose release takes the request off the in-flight count again.
        m_owner->recordRequest(target, head);
        holdUntilAnswered(socket);
        const Response response = conditional(m_owner->responseFor(target, buffer.mid(end + 4, bodyLength)), head);
        int delay = response.delayMs;
        {
            // The scope ends the lock before answer(), which takes the same non-recursive mutex. A
            // delayMs of 200 with an extra delay of 50 waits 250 ms.
            QMutexLocker lock(&m_owner->m_mutex);
            delay += m_owner->m_extraDelay;
        }
        if (delay <= 0) {
            answer(socket, response);
            return;
        }
        // One timer per connection, on this thread: delayed answers run in parallel.
        // A precise timer never fires before its time; the socket is its context, so
        // a connection that goes away takes its pending answer with it.
        QTimer::singleShot(delay, Qt::PreciseTimer, socket, [this, socket, response] { answer(socket, response); });
    }

    // Counted in flight until its answer starts, or until the connection goes.
    void holdUntilAnswered(QTcpSocket *socket)
    {
        m_held.insert(socket);
        // When `destroyed` fires the socket part of the object is already gone, so the pointer
        // serves only as a key and is not dereferenced.
        QObject::connect(socket, &QObject::destroyed, this, [this](QObject *gone) { release(gone); });
    }

    // Reached twice for an answered connection, from answer() and again from `destroyed`. Only the
    // first call finds the socket in the set, so the in-flight count drops once per request.
    void release(QObject *socket)
    {
        if (m_held.remove(socket))
            m_owner->recordAnswered();
    }

    void answer(QTcpSocket *socket, const Response &response)
    {
        // Has to come before the first byte is written. A client that sends its next request as
        // soon as it has the answer would otherwise find this one still counted, and the peak
        // would be one too high.
        release(socket);
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->deleteLater();
            return;
        }
        QByteArray body = response.gzip ? gzipCompress(response.body) : response.body;
        QByteArray out;
        out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        for (const auto &h : response.headers)
            out += h.first + ": " + h.second + "\r\n";
        // A header given in the response wins over the one made here, so a test can state its own
        // length. The length made here is that of the body as sent, after compression.
        if (!response.omitLength && !hasHeader(response.headers, "Content-Length"))
            out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        if (response.gzip && !hasHeader(response.headers, "Content-Encoding"))
            out += "Content-Encoding: gzip\r\n";
        if (!hasHeader(response.headers, "Connection"))
            out += "Connection: close\r\n";
        out += "\r\n";
        {
            // Counts bytes as they are handed over for sending; a trickled body is counted whole
            // at its start.
            QMutexLocker lock(&m_owner->m_mutex);
            m_owner->m_bytesSent += out.size() + body.size();
        }
        if (response.trickleMs > 0) {
            socket->write(out);
            trickle(socket, body, response.trickleMs);
            return;
        }
        out += body;
        socket->write(out);
        // Closes once every byte has been written; `disconnected` then deletes it.
        socket->disconnectFromHost();
    }

    // Sends the body one byte at a time, `intervalMs` apart.
    void trickle(QTcpSocket *socket, QByteArray rest, int intervalMs)
    {
        // The client has gone, so the chain of timers ends here; `disconnected` has already asked
        // for the socket's deletion.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (rest.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(rest.left(1));
        // A body of 3 bytes at 100 ms goes out at 0, 100 and 200 ms, and the connection closes at
        // 300. The socket is the timer's context, so its deletion cancels the next step.
        QTimer::singleShot(intervalMs, Qt::PreciseTimer, socket,
                           [this, socket, rest = rest.mid(1), intervalMs] { trickle(socket, rest, intervalMs); });
    }

    // Outlives the worker, because the owner's destructor waits for the thread to finish.
    LoopbackHttpServer *m_owner;
    QSet<QObject *> m_held;   // connections whose request is not answered yet
    // Null before listen() and after stop(), which acceptAll() and stop() check for.
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    QString m_error;
};

LoopbackHttpServer::LoopbackHttpServer(const QHostAddress &address, quint16 port)
    : m_address(address)
{
    // Checked before the thread exists, so this throw leaves nothing to tear down.
    if (address.isNull() || !address.isLoopback())
        throw std::invalid_argument("LoopbackHttpServer: refusing a non-loopback address: "
                                    + address.toString().toStdString());
    start(port);
}

LoopbackHttpServer::LoopbackHttpServer(const Tls &tls)
    : m_address(QHostAddress::LocalHost)
    , m_tls(tls)
{
    // Port 0 lets the system choose a free port; start() reads back which one it was.
    start(0);
}

// Returns only once the server accepts connections, and throws std::runtime_error when it cannot
// listen.
void LoopbackHttpServer::start(quint16 port)
{
    const QHostAddress address = m_address;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("LoopbackHttpServer"));
    // Made without a parent, since Qt does not move an object with a parent to another thread.
    m_worker = new Worker(this);
    m_worker->moveToThread(m_thread.get());
    // Deletes the worker on its own thread as that thread finishes, so no other code may delete
    // it.
    QObject::connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();

    bool listening = false;
    QString error;
    // The caller sleeps until the lambda has run on the server thread. That is why it may capture
    // locals by reference and write m_port without the mutex; the port does not change afterwards.
    QMetaObject::invokeMethod(
        m_worker,
        [this, address, port, &listening, &error] {
            listening = m_worker->listen(address, port, m_tls);
            m_port = m_worker->port();
            error = m_worker->error();
        },
        Qt::BlockingQueuedConnection);

    if (!listening) {
        // The destructor does not run for a constructor that throws, so the thread is ended here.
        // Destroying a QThread that is still running would end the whole program.
        QMetaObject::invokeMethod(m_worker, [this] { m_worker->stop(); }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        m_worker = nullptr;
        throw std::runtime_error("LoopbackHttpServer: cannot listen: " + error.toStdString());
    }
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    if (m_thread) {
        // stop() has to come before quit(): the blocking call needs the thread's event loop to run
        // it. For the same reason the server must not be destroyed from a handler or fallback, as
        // the server thread would then wait for itself.
        if (m_worker)
            QMetaObject::invokeMethod(m_worker, [this] { m_worker->stop(); }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();   // the worker is deleted as the thread finishes
        m_worker = nullptr;
    }
}

quint16 LoopbackHttpServer::port() const
{
    return m_port;
}

QHostAddress LoopbackHttpServer::address() const
{
    return m_address;
}

QString LoopbackHttpServer::url(const QString &path) const
{
    QString host = m_address.toString();
    if (m_address.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return (m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host + QLatin1Char(':') + QString::number(m_port) + path;
}

void LoopbackHttpServer::setResponse(const QString &path, const Response &response)
{
    QMutexLocker lock(&m_mutex);
    // Replaces an earlier response for the path. A request already being answered keeps the copy
    // it was given.
    m_responses[path] = response;
}

void LoopbackHttpServer::setFallback(std::function<Response(const QString &path)> fallback)
{
    QMutexLocker lock(&m_mutex);
    m_fallback = std::move(fallback);
}

void LoopbackHttpServer::setHandler(std::function<Response(const QString &path, const QByteArray &body)> handler)
{
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

void LoopbackHttpServer::setExtraDelay(int ms)
{
    QMutexLocker lock(&m_mutex);
    // Read once per request when it is complete, so answers already waiting on a timer keep their
    // old delay.
    m_extraDelay = ms;
}

int LoopbackHttpServer::requestCount(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    // Uses find() because operator[] would add an entry for a path that was never requested. The
    // query is part of the key, so "/a" and "/a?x=1" are counted apart.
    const auto it = m_counts.find(path);
    return it == m_counts.end() ? 0 : it->second;
}

int LoopbackHttpServer::totalRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_total;
}

QByteArray LoopbackHttpServer::lastRequestHead(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_heads.find(path);
    // Empty when the path was never requested.
    return it == m_heads.end() ? QByteArray() : it->second;
}

qint64 LoopbackHttpServer::bytesSent() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytesSent;
}

// Asks the handler first, then the response set for exactly this path, then the fallback, and ends
// with a 404. With a handler set, the others are not consulted.
LoopbackHttpServer::Response LoopbackHttpServer::responseFor(const QString &path, const QByteArray &body) const
{
    std::function<Response(const QString &)> fallback;
    std::function<Response(const QString &, const QByteArray &)> handler;
    {
        QMutexLocker lock(&m_mutex);
        // Copied under the lock and called without it: the handler may then use the server's own
        // methods, and a test may replace it while a call is running.
        handler = m_handler;
    }
    if (handler)
        return handler(path, body);
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_responses.find(path);
        if (it != m_responses.end())
            return it->second;
        fallback = m_fallback;
    }
    // Called without the lock, so a fallback may ask the server for its counts.
    if (fallback)
        return fallback(path);
    Response notFound;
    notFound.status = 404;
    notFound.body = "not found";
    return notFound;
}

void LoopbackHttpServer::recordRequest(const QString &path, const QByteArray &head)
{
    QMutexLocker lock(&m_mutex);
    ++m_counts[path];
    m_heads[path] = head;
    ++m_total;
    // The count is raised before the comparison: with two in flight and a peak of 2, a third
    // request makes both 3. When requests are answered, the peak stays.
    m_peakInFlight = std::max(m_peakInFlight, ++m_inFlight);
}

void LoopbackHttpServer::recordTlsHello()
{
    QMutexLocker lock(&m_mutex);
    ++m_tlsHellos;
}

int LoopbackHttpServer::tlsHellos() const
{
    QMutexLocker lock(&m_mutex);
    return m_tlsHellos;
}

void LoopbackHttpServer::recordAnswered()
{
    QMutexLocker lock(&m_mutex);
    // Worker::release() calls this once for each request recorded, which keeps the count from
    // going below zero.
    --m_inFlight;
}

int LoopbackHttpServer::inFlight() const
{
    QMutexLocker lock(&m_mutex);
    return m_inFlight;
}

int LoopbackHttpServer::peakInFlight() const
{
    QMutexLocker lock(&m_mutex);
    // Nothing resets the peak, so it covers the server's whole life; measuring a second phase on
    // its own takes a new server.
    return m_peakInFlight;
}

} // namespace hyt::test

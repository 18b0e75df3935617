/*
 * Runs a Python script as a child process that serves feeds over HTTP/2 and TLS, and hands out
 * URLs for its ports. The constructor blocks until the child has printed its ports, and on failure
 * leaves an error text instead of throwing. The destructor ends the child, so the server lives as
 * long as the object.
 */
#include "support/Http2FeedServer.h"

#include <QSslCertificate>
#include <QStringList>

namespace hyt::test {

Http2FeedServer::Http2FeedServer(int hosts, int delayMs, int itemsPerFeed)
{
#ifdef Q_OS_WIN
    Q_UNUSED(hosts);
    Q_UNUSED(delayMs);
    Q_UNUSED(itemsPerFeed);
    m_error = QStringLiteral("the HTTP/2 server is a Python script for the Linux build machine");
#else
    // The loopback's self-signed test certificate, trusted by this server's clients only.
    m_tls = QSslConfiguration::defaultConfiguration();
    m_tls.setCaCertificates(QSslCertificate::fromPath(QStringLiteral(HYT_TLS_FIXTURES "/selfsigned.pem")));
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(HYT_H2_SERVER_SCRIPT), QStringLiteral("--hosts"), QString::number(hosts),
                     QStringLiteral("--delay-ms"), QString::number(delayMs), QStringLiteral("--items"),
                     QString::number(itemsPerFeed), QStringLiteral("--cert"),
                     QStringLiteral(HYT_TLS_FIXTURES "/selfsigned.pem"), QStringLiteral("--key"),
                     QStringLiteral(HYT_TLS_FIXTURES "/selfsigned.key")});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("python3 does not start");
        return;
    }
    // The server says its ports on its first line.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    // With two hosts, "40001 40002" gives two ports. If nothing came in time the list is empty,
    // and the count check below sets the error.
    const QStringList ports = QString::fromLatin1(m_process.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &port : ports)
        m_ports.push_back(quint16(port.trimmed().toUInt()));
    if (int(m_ports.size()) != hosts)
        m_error = QStringLiteral("the HTTP/2 server did not start (is python3-h2 installed?): ")
                  + QString::fromLocal8Bit(m_process.readAllStandardError());
#endif
}

Http2FeedServer::~Http2FeedServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // It serves until its input closes.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        // The second wait lets QProcess collect the killed child before its own destructor runs.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString Http2FeedServer::url(int host, const QString &path) const
{
    // at() throws std::out_of_range for a host without a port, as after a failed start.
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_ports.at(std::size_t(host))).arg(path);
}

} // namespace hyt::test

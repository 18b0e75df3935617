#pragma once

#include <QSslConfiguration>
#include <QString>

namespace hyt::test {

// A file of tests/fixtures/tls.
inline QString tlsFixture(const char *name)
{
    return QStringLiteral(HYT_FIXTURES_DIR "/tls/") + QLatin1String(name);
}

// The test authority trusted by this process while it lives, as an installed one would be.
class TrustedTestAuthority {
public:
    TrustedTestAuthority() : m_before(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration trusting = m_before;
        trusting.addCaCertificates(tlsFixture("ca.pem"));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustedTestAuthority() { QSslConfiguration::setDefaultConfiguration(m_before); }
    TrustedTestAuthority(const TrustedTestAuthority &) = delete;
    TrustedTestAuthority &operator=(const TrustedTestAuthority &) = delete;

private:
    QSslConfiguration m_before;
};

} // namespace hyt::test

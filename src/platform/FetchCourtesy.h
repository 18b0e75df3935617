#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <map>
#include <optional>

class QNetworkReply;
class QNetworkRequest;

namespace hyt {

// What the fetcher remembers about each address for the run, to spare servers:
// the validators of its last document, and until when it asked to be left alone.
class FetchCourtesy {
public:
    static constexpr std::chrono::hours kLongestHold{24};

    // If-None-Match and If-Modified-Since from what `address` last sent.
    void addValidators(const QString &address, QNetworkRequest &request) const;
    // Keeps the validators of a document just received (or forgets them, when it sent none).
    void rememberValidators(const QString &address, const QNetworkReply &reply);
    void forgetValidators(const QString &address) { m_validators.erase(address); }

    // Notes a Retry-After of an answer 429 or 503.
    void noteRetryAfter(const QString &address, const QNetworkReply &reply, const QDateTime &now);
    bool heldBack(const QString &address, const QDateTime &now) const;

    // A Retry-After value (seconds, any count of digits, or an HTTP date) as a wait from `now`, at most
    // kLongestHold; std::nullopt when it is no valid value or already past.
    static std::optional<std::chrono::seconds> retryAfter(const QByteArray &value, const QDateTime &now);

private:
    struct Validators {
        QByteArray etag;
        QByteArray lastModified;
    };
    std::map<QString, Validators> m_validators;
    std::map<QString, QDateTime> m_heldUntil;
};

} // namespace hyt

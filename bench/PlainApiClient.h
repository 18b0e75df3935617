#pragma once

#include "sync/SyncService.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>

#include <optional>

namespace hyt::bench {

// Tiny Tiny RSS's API as a client with nothing of the reader's: the floor of
// the sync benchmarks. It asks what TtRssService asks, in the same bodies and
// headers, one post after the other through one QNetworkAccessManager (which
// keeps a connection while the server does), and does the same JSON work with
// each answer: the document parsed, each headline's fields read.
class PlainApiClient {
public:
    explicit PlainApiClient(const SyncAccount &account);

    bool logIn(const QString &password);
    // A page of the headlines above `sinceId`, of every feed, after `skip`.
    std::optional<QList<Headline>> headlines(qint64 sinceId, int skip, int limit);

private:
    std::optional<QJsonValue> call(const QString &op, QJsonObject params);

    QNetworkAccessManager m_network;
    SyncAccount m_account;
    QString m_sid;
};

} // namespace hyt::bench

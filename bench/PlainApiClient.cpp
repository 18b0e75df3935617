/*
 * Speaks the Tiny Tiny RSS JSON API with blocking calls: logIn() obtains a session id, and
 * headlines() then fetches one page at a time. Both go through call(), which posts one operation,
 * turns the event loop until the reply is in and unwraps the answer's envelope. The session id in
 * m_sid is the only state carried from one call to the next, so logIn() comes first.
 */
#include "PlainApiClient.h"

#include "SeededTtRss.h"

#include "sync/TtRssService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace hyt::bench {

namespace {

// Missing fields fall back to 0 or an empty string, a missing date to the 1970 epoch, and a
// missing unread flag to true.
Headline headlineOf(const QJsonObject &object)
{
    Headline headline;
    headline.id = object.value(QLatin1String("id")).toInteger();
    headline.feedId = object.value(QLatin1String("feed_id")).toInteger();
    headline.title = object.value(QLatin1String("title")).toString();
    headline.link = object.value(QLatin1String("link")).toString();
    headline.author = object.value(QLatin1String("author")).toString();
    headline.updated = QDateTime::fromSecsSinceEpoch(object.value(QLatin1String("updated")).toInteger(), Qt::UTC);
    headline.unread = object.value(QLatin1String("unread")).toBool(true);
    return headline;
}

} // namespace

PlainApiClient::PlainApiClient(const SyncAccount &account) : m_account(account)
{
    m_network.setProxy(QNetworkProxy::NoProxy);
}

std::optional<QJsonValue> PlainApiClient::call(const QString &op, QJsonObject params)
{
    params.insert(QStringLiteral("op"), op);
    if (!m_sid.isEmpty())
        params.insert(QStringLiteral("sid"), m_sid);
    QNetworkRequest request(TtRssService::apiAddress(m_account.serverAddress));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/5.0 (compatible; plain client)"));
    request.setRawHeader("Accept", QByteArrayLiteral("application/json"));
    QNetworkReply *reply = m_network.post(request, QJsonDocument(params).toJson(QJsonDocument::Compact));
    // The wait also ends at waitFor's default limit of 120 s, so whether the reply finished is
    // asked again below.
    waitFor([reply] { return reply->isFinished(); });
    const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
    const bool answered = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    // Finished and outside its signals: gone now, not at an event loop this wait never returns to.
    delete reply;
    // An answer that is not a JSON object, or has no numeric status, reads as -1 and so fails like
    // an error status.
    if (!answered || envelope.value(QLatin1String("status")).toInt(-1) != 0)
        return std::nullopt;
    return envelope.value(QLatin1String("content"));
}

bool PlainApiClient::logIn(const QString &password)
{
    // call() adds any session id it holds, so an old one is dropped before the login is sent.
    m_sid.clear();
    const auto content = call(QStringLiteral("login"), {{QStringLiteral("user"), m_account.userName},
                                                        {QStringLiteral("password"), password}});
    // A failed call or an answer without a session id leaves m_sid empty, which is what false
    // reports.
    m_sid = content ? content->toObject().value(QLatin1String("session_id")).toString() : QString();
    return !m_sid.isEmpty();
}

std::optional<QList<Headline>> PlainApiClient::headlines(qint64 sinceId, int skip, int limit)
{
    const auto content = call(QStringLiteral("getHeadlines"), {{QStringLiteral("feed_id"), -4},
                                                               {QStringLiteral("view_mode"), QStringLiteral("all_articles")},
                                                               {QStringLiteral("since_id"), sinceId},
                                                               {QStringLiteral("skip"), skip},
                                                               {QStringLiteral("limit"), limit},
                                                               {QStringLiteral("show_content"), false},
                                                               {QStringLiteral("show_excerpt"), false}});
    // An empty array gives an empty page, not nullopt, so a caller can tell the end of the list
    // from a failure. With a limit of 200, successive full pages are asked for with skip 0, 200,
    // 400.
    if (!content || !content->isArray())
        return std::nullopt;
    const QJsonArray array = content->toArray();
    QList<Headline> page;
    page.reserve(array.size());
    for (const QJsonValue &value : array)
        page.append(headlineOf(value.toObject()));
    return page;
}

} // namespace hyt::bench

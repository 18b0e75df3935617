#include "feeds/KeywordFeed.h"

#include <QUrl>

namespace hyt {

namespace {

const QString wordKey = QStringLiteral("?word=");
const QString fixedTail = QStringLiteral("&tn=newsrss&sr=0&cl=2&rn=20&ct=0");

} // namespace

QString KeywordFeed::address(const QString &endpoint, const QString &keyword, bool titleOnly)
{
    return endpoint + wordKey + (titleOnly ? QStringLiteral("title") : QString()) + keyword + fixedTail;
}

QString KeywordFeed::requestAddress(const QString &storedAddress)
{
    const qsizetype wordAt = storedAddress.indexOf(wordKey);
    if (wordAt < 0 || !storedAddress.endsWith(fixedTail))
        return storedAddress;
    // The tail cannot overlap "?word=", so the word lies wholly between them.
    const qsizetype wordStart = wordAt + wordKey.size();
    const qsizetype tailAt = storedAddress.size() - fixedTail.size();
    const QString word = storedAddress.mid(wordStart, tailAt - wordStart);
    // The word is stored as typed; '&', '#', '+' or '%' in it would otherwise
    // cut it short or change its meaning in the request.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(word));
    return storedAddress.left(wordAt) + wordKey + encoded + fixedTail;
}

} // namespace hyt

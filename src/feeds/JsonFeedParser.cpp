/*
 * Takes the text through stages that can each end the work: size, nesting depth, JSON syntax, then
 * the feed's version. Only after these are the channel title and the base address read, and each
 * object among the items goes through itemOf(). The helpers share no state and treat a field of
 * the wrong type as absent, so a bad field costs that field and not the document. Refusals leave
 * through one lambda, which fills the caller's error text when there is somewhere to put it.
 */
#include "feeds/JsonFeedParser.h"

#include "feeds/XmlBase.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <initializer_list>

namespace hyt {

namespace {

using Format = RssDocument::Format;

bool knownVersion(const QJsonValue &version)
{
    const QString text = version.toString();
    return text == u"https://jsonfeed.org/version/1" || text == u"https://jsonfeed.org/version/1.1";
}

// The deepest nesting of arrays and objects, counted no further than `limit` + 1.
int depthOf(const QByteArray &json, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    // Brackets inside strings do not count, so {"a":"[["} has depth 1. A backslash in a string
    // skips the next byte, which keeps an escaped quote from ending the string early. Going byte
    // by byte suits UTF-8, as its multi-byte characters contain no ASCII bytes.
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The value when it is a string that is not empty: any other type counts as missing.
QString stringOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

QString firstText(const QJsonObject &object, std::initializer_list<QLatin1String> keys)
{
    for (const QLatin1String key : keys) {
        if (const QString value = stringOf(object.value(key)); !value.isEmpty())
            return value;
    }
    return {};
}

QString madeTitle(const QString &body)
{
    // Runs of whitespace shrink to one blank before the length is measured, so line breaks and
    // indentation do not use up the title.
    QString title = body.simplified();
    if (title.size() <= JsonFeedParser::kMadeTitleLength)
        return title;
    // A body of 60 characters stays whole; one of 61 gives its first 60 and an ellipsis. When the
    // 60th is the first half of a surrogate pair the cut moves to 59, as half a pair is no valid
    // character.
    qsizetype cut = JsonFeedParser::kMadeTitleLength;
    if (title.at(cut - 1).isHighSurrogate())
        --cut;
    title.truncate(cut);
    return title + u'…';
}

QString author(const QJsonObject &item)
{
    // Missing or mistyped values turn into empty arrays and objects here, so neither loop nor
    // lookup needs a check of its own.
    for (const QJsonValue &author : item.value(QLatin1String("authors")).toArray()) {
        if (const QString name = stringOf(author.toObject().value(QLatin1String("name"))); !name.isEmpty())
            return name;
    }
    return stringOf(item.value(QLatin1String("author")).toObject().value(QLatin1String("name")));
}

RssItem itemOf(const QJsonObject &object, const QUrl &base)
{
    RssItem item;
    item.title = stringOf(object.value(QLatin1String("title")));
    if (item.title.isEmpty())
        item.title = madeTitle(firstText(object, {QLatin1String("summary"), QLatin1String("content_text")}));
    const QString link = firstText(object, {QLatin1String("url"), QLatin1String("external_url")});
    item.link = link.isEmpty() ? link : XmlBase::resolved(base, link);
    item.pubDate = firstText(object, {QLatin1String("date_published"), QLatin1String("date_modified")});
    item.author = author(object);
    return item;
}

} // namespace

std::optional<RssDocument> JsonFeedParser::parse(const QString &text, const QUrl &documentAddress, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString tooLarge = QStringLiteral("JSON larger than %1 bytes").arg(kMaxBytes);
    // Every character takes a byte at least: a text this long is too large before it is converted.
    if (text.size() > kMaxBytes + 1)
        return fail(tooLarge);
    // A byte-order mark is one character of the text but three bytes here. It is removed before
    // the bytes are measured, which is why the check above lets one character more than the limit
    // through.
    QByteArray json = text.toUtf8();
    if (json.startsWith("\xEF\xBB\xBF"))
        json.remove(0, 3);
    if (json.size() > kMaxBytes)
        return fail(tooLarge);
    if (depthOf(json, kMaxDepth) > kMaxDepth)
        return fail(QStringLiteral("JSON nested deeper than %1").arg(kMaxDepth));
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(json, &parseError);
    if (parsed.isNull())
        return fail(QStringLiteral("JSON error at %1: %2").arg(parseError.offset).arg(parseError.errorString()));

    RssDocument document;
    const QJsonObject feed = parsed.object();
    // Valid JSON of another kind, such as a top-level array, is still a result: the caller gets a
    // document without items, and `error` stays untouched.
    if (!parsed.isObject() || !knownVersion(feed.value(QLatin1String("version")))) {
        document.format = Format::Unknown;
        return document;
    }
    document.format = Format::JsonFeed;
    // An empty title still counts as present, so the type is tested here instead of going through
    // stringOf(), which cannot tell empty from missing.
    if (const QJsonValue title = feed.value(QLatin1String("title")); title.isString()) {
        document.channelTitle = title.toString();
        document.hasChannelTitle = true;
    }
    const QString homePage = stringOf(feed.value(QLatin1String("home_page_url")));
    const QUrl base = homePage.isEmpty() ? documentAddress : QUrl(XmlBase::resolved(documentAddress, homePage));
    for (const QJsonValue &entry : feed.value(QLatin1String("items")).toArray()) {
        if (entry.isObject())
            document.items.append(itemOf(entry.toObject(), base));
    }
    return document;
}

} // namespace hyt

#include "promotions/PromotionLists.h"

#include "feeds/FeedFormats.h"
#include "feeds/FeedReader.h"
#include "platform/LinkOpener.h"

namespace hyt {

PromotionLists::~PromotionLists()
{
    cancelLoad();
}

void PromotionLists::cancelLoad()
{
    if (m_ticket)
        m_ticket->cancel();
    m_ticket.reset();
}

QString PromotionLists::PromotionTitles(int index) const
{
    return isPlace(index) ? m_titles[index] : QString();
}

QString PromotionLists::PromotionLinks(int index) const
{
    return isPlace(index) ? m_links[index] : QString();
}

void PromotionLists::setPromotionTitle(int index, const QString &title)
{
    if (isPlace(index))
        m_titles[index] = title;
}

void PromotionLists::setPromotionLink(int index, const QString &link)
{
    if (isPlace(index))
        m_links[index] = link;
}

QStringList PromotionLists::builtInTitles()
{
    return {QStringLiteral("聚划算"),   QStringLiteral("淘宝排行"), QStringLiteral("皇冠店铺"),
            QStringLiteral("疯狂购"),   QStringLiteral("家装在线"), QStringLiteral("美容在线"),
            QStringLiteral("男人频道"), QStringLiteral("女装频道")};
}

void PromotionLists::writeBuiltIn(const QStringList &builtInLinks)
{
    const QStringList titles = builtInTitles();
    // builtInTitles must hold at least kBuiltInCount entries, as at() does not allow an index past
    // the end. A short link list is fine: value() leaves the remaining links empty.
    for (int i = 0; i < kBuiltInCount; ++i) {
        m_titles[i] = titles.at(i);
        m_links[i] = builtInLinks.value(i);
    }
}

QUrl PromotionLists::webUrl(const QString &link)
{
    const QUrl url = LinkOpener::webOrMailUrl(link);
    // Mail addresses pass the opener's check, so they are taken out here; an invalid URL stays
    // invalid either way.
    return url.scheme().toLower() == QLatin1String("mailto") ? QUrl() : url;
}

void PromotionLists::LoadPromotions(FeedReader &reader, const QString &address, const QStringList &builtInLinks,
                                    std::function<void()> done)
{
    cancelLoad();
    m_ticket = reader.readPromotions(address, [this, builtInLinks, done = std::move(done)](std::optional<RssDocument> document) {
        m_ticket.reset();
        if (!document) {
            writeBuiltIn(builtInLinks);
        } else {
            // Caption and link come from the same item, so an item missing one
            // of them cannot shift the pairing of the items after it.
            // The list is channel-shaped: Atom entries and RSS 1.0 items are not its items.
            const FeedFormat *format = FeedFormats::of(document->format);
            const bool channelItems = !format || format->channelItems;
            const auto count = channelItems ? qMin<qsizetype>(document->items.size(), kPlaces) : 0;
            for (qsizetype i = 0; i < count; ++i) {
                const RssItem &item = document->items.at(i);
                m_titles[i] = item.title;
                m_links[i] = webUrl(item.link).isValid() ? item.link : QString();
            }
        }
        if (done)
            done();
    });
}

} // namespace hyt

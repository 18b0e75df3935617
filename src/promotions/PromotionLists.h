#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>

namespace hyt {

class FeedReader;
class FetchTicket;

// The captions and targets of the promotion links, shared by every link strip
// for the life of the program. Nine places each; only 0 to 7 are shown.
class PromotionLists {
public:
    static constexpr int kPlaces = 9;
    static constexpr int kBuiltInCount = 8;

    PromotionLists() = default;
    // Cancels a load still under way: its answer never reaches a destroyed object.
    ~PromotionLists();

    PromotionLists(const PromotionLists &) = delete;
    PromotionLists &operator=(const PromotionLists &) = delete;

    // Empty outside 0 to 8.
    QString PromotionTitles(int index) const;
    QString PromotionLinks(int index) const;
    // Ignored outside 0 to 8.
    void setPromotionTitle(int index, const QString &title);
    void setPromotionLink(int index, const QString &link);

    // The built-in captions, by index.
    static QStringList builtInTitles();
    // Places 0 to 7 get the built-in captions and `builtInLinks` by index; place 8 is left as it was.
    void writeBuiltIn(const QStringList &builtInLinks);

    // Fetches the promotion list document. A load that fails stores the built-in
    // list; a document fills its places from its first nine items, each caption
    // with the link of the same item. `done` runs once the lists are written.
    // A newer call supersedes one still under way.
    void LoadPromotions(FeedReader &reader, const QString &address, const QStringList &builtInLinks,
                        std::function<void()> done = {});

    // The URL of an http or https link, or an invalid one: promotion links lead
    // to web pages only.
    static QUrl webUrl(const QString &link);

private:
    static bool isPlace(int index) { return index >= 0 && index < kPlaces; }
    void cancelLoad();

    std::array<QString, kPlaces> m_titles;
    std::array<QString, kPlaces> m_links;
    std::shared_ptr<FetchTicket> m_ticket;
};

} // namespace hyt

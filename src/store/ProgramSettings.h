#pragma once

#include <QString>
#include <QStringList>

namespace hyt {

// The addresses the program is built with. A site may override any of them in
// "hongyuetai.ini" in the reader's folder (see StoreLocation; section
// [addresses], keys banner, keywordFeed, mail, web, promotionList); tests do
// so to keep every load on their loopback server. Section [network], key
// proxy, names the proxy.
struct ProgramSettings {
    // The maker's banner page, shown at the bottom of the main window.
    QString bannerAddress = QStringLiteral("https://hongyuetai.example/banner.html");
    // A public news-search service's RSS query page; keyword sources are built on it.
    QString keywordFeedEndpoint = QStringLiteral("https://news.baidu.com/ns");
    // The maker's addresses, shown in the about box.
    QString makerMail = QStringLiteral("feedback@hongyuetai.example");
    QString makerWeb = QStringLiteral("https://hongyuetai.example/");
    // The maker's promotion list document, fetched once at start.
    QString promotionListAddress = QStringLiteral("https://hongyuetai.example/promotions.xml");
    // The proxy for every load: empty for the system's settings, else
    // "http://host:port", "socks5://host:port" or "none" (see ProxySetting).
    QString proxy;

    // Promotion links: plain public pages of the shopping services named by
    // their captions, without tracking codes.
    // The banner page's 24 links, row 1 then row 2, each row left to right.
    QStringList bannerLinks = defaultBannerLinks();
    // The main window's link labels Label3(0) to Label3(5), by index.
    QStringList labelLinks = defaultLabelLinks();
    // The built-in promotion list's eight targets, by index.
    QStringList promotionLinks = defaultPromotionLinks();
    // The link strip's four fixed links, by index.
    QStringList stripLinks = defaultStripLinks();

    static QStringList defaultBannerLinks();
    static QStringList defaultLabelLinks();
    static QStringList defaultPromotionLinks();
    static QStringList defaultStripLinks();

    static ProgramSettings defaults() { return {}; }
    // The defaults, overridden by the ini file in `folder` where it names a key.
    static ProgramSettings load(const QString &folder);
    static QString fileName() { return QStringLiteral("hongyuetai.ini"); }
};

} // namespace hyt

#pragma once

#include <QString>

namespace hyt {

// The addresses the program is built with. A site may override any of them in
// "hongyuetai.ini" beside the executable (section [addresses], keys banner,
// keywordFeed, mail, web); tests do so to keep every load on their loopback server.
struct ProgramSettings {
    // The maker's banner page, shown at the bottom of the main window.
    QString bannerAddress = QStringLiteral("https://hongyuetai.example/banner.html");
    // A public news-search service's RSS query page; keyword sources are built on it.
    QString keywordFeedEndpoint = QStringLiteral("https://news.baidu.com/ns");
    // The maker's addresses, shown in the about box.
    QString makerMail = QStringLiteral("feedback@hongyuetai.example");
    QString makerWeb = QStringLiteral("https://hongyuetai.example/");

    static ProgramSettings defaults() { return {}; }
    // The defaults, overridden by the ini file in `folder` where it names a key.
    static ProgramSettings load(const QString &folder);
    static QString fileName() { return QStringLiteral("hongyuetai.ini"); }
};

} // namespace hyt

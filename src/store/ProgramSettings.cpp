#include "store/ProgramSettings.h"

#include <QFileInfo>
#include <QSettings>

namespace hyt {

ProgramSettings ProgramSettings::load(const QString &folder)
{
    ProgramSettings settings;
    const QString path = folder + QLatin1Char('/') + fileName();
    if (!QFileInfo(path).isFile())
        return settings;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("addresses"));
    settings.bannerAddress = file.value(QStringLiteral("banner"), settings.bannerAddress).toString();
    settings.keywordFeedEndpoint = file.value(QStringLiteral("keywordFeed"), settings.keywordFeedEndpoint).toString();
    settings.makerMail = file.value(QStringLiteral("mail"), settings.makerMail).toString();
    settings.makerWeb = file.value(QStringLiteral("web"), settings.makerWeb).toString();
    return settings;
}

} // namespace hyt

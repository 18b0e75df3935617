/*
 * Builds the program's addresses from compiled-in defaults and lets an ini file replace some of
 * them. load() starts from a default-constructed object, whose member initialisers call the
 * default…Links() functions below, and then reads the file over it. The four link lists have no
 * key in the file, so they keep their defaults.
 */
#include "store/ProgramSettings.h"

#include <QFileInfo>
#include <QSettings>

namespace hyt {

ProgramSettings ProgramSettings::load(const QString &folder)
{
    ProgramSettings settings;
    const QString path = folder + QLatin1Char('/') + fileName();
    // Without the file the defaults stand.
    if (!QFileInfo(path).isFile())
        return settings;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("addresses"));
    // Each current value is passed as the fallback, so a missing key keeps the default, while a
    // key present with an empty value replaces it with empty text.
    settings.bannerAddress = file.value(QStringLiteral("banner"), settings.bannerAddress).toString();
    settings.keywordFeedEndpoint = file.value(QStringLiteral("keywordFeed"), settings.keywordFeedEndpoint).toString();
    settings.makerMail = file.value(QStringLiteral("mail"), settings.makerMail).toString();
    settings.makerWeb = file.value(QStringLiteral("web"), settings.makerWeb).toString();
    settings.promotionListAddress = file.value(QStringLiteral("promotionList"), settings.promotionListAddress).toString();
    file.endGroup();
    // Read after endGroup(), so the key needs its section in front; inside the group it would be
    // looked up under "addresses".
    settings.proxy = file.value(QStringLiteral("network/proxy"), settings.proxy).toString().trimmed();
    return settings;
}

namespace {

// The word goes in as it is, without percent-encoding, so it must not contain characters such as &
// or # that would end the query value.
QString taobaoSearch(const char16_t *word)
{
    return QStringLiteral("https://s.taobao.com/search?q=") + QString::fromUtf16(word);
}

// These strings are set up during static initialisation, so a ProgramSettings must not be built by
// a static object of another source file, which may run earlier.
const QString kTaobao = QStringLiteral("https://www.taobao.com/");
const QString kTmall = QStringLiteral("https://www.tmall.com/");
const QString kJu = QStringLiteral("https://ju.taobao.com/");
const QString kTop = QStringLiteral("https://top.taobao.com/");
const QString kGuide = QStringLiteral("https://www.smzdm.com/");
const QString kMalls = QStringLiteral("https://www.smzdm.com/mall/");

} // namespace

// Position is meaning here: twelve entries a row, so index 11 ends the first row and index 12
// starts the second. Captions may share a target, as indexes 10 and 15 do, so a link does not
// identify its caption.
QStringList ProgramSettings::defaultBannerLinks()
{
    return {
        // 淘宝特卖 商城导航 天猫商城 五百彩票 女装频道 饰品鞋包 美容频道 食品频道 男人频道 数码频道 购 划 算 秒杀立减
        kTaobao, kMalls, kTmall, QStringLiteral("https://www.500.com/"), taobaoSearch(u"女装"),
        taobaoSearch(u"饰品鞋包"), taobaoSearch(u"美容"), taobaoSearch(u"食品"), taobaoSearch(u"男装"),
        taobaoSearch(u"数码"), kGuide, taobaoSearch(u"秒杀"),
        // 皇冠店铺 淘宝排行 折扣导航 购物比价 家装频道 疯 狂 购 聚 划 算 母婴频道 机票频道 旅游导航 团购导航 限时抢购
        taobaoSearch(u"皇冠店铺"), kTop, QStringLiteral("https://www.smzdm.com/youhui/"), kGuide,
        taobaoSearch(u"家装"), taobaoSearch(u"促销"), kJu, taobaoSearch(u"母婴"), QStringLiteral("https://www.fliggy.com/"),
        QStringLiteral("https://www.smzdm.com/fenlei/lvyou/"), QStringLiteral("https://www.smzdm.com/fenlei/tuangou/"),
        QStringLiteral("https://www.smzdm.com/jingxuan/"),
    };
}

QStringList ProgramSettings::defaultLabelLinks()
{
    // 淘宝特卖 商城导航 天猫商城 购物客 女装频道 男装频道
    return {kTaobao, kMalls, kTmall, kGuide, taobaoSearch(u"女装"), taobaoSearch(u"男装")};
}

QStringList ProgramSettings::defaultPromotionLinks()
{
    // 聚划算 淘宝排行 皇冠店铺 疯狂购 家装在线 美容在线 男人频道 女装频道
    return {kJu, kTop, taobaoSearch(u"皇冠店铺"), taobaoSearch(u"促销"), taobaoSearch(u"家装"), taobaoSearch(u"美容"),
            taobaoSearch(u"男装"), taobaoSearch(u"女装")};
}

QStringList ProgramSettings::defaultStripLinks()
{
    // 淘宝特卖 商城导航 天猫商城 购物比价
    return {kTaobao, kMalls, kTop, kGuide};
}

} // namespace hyt

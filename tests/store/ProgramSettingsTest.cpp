#include "store/ProgramSettings.h"

#include "support/QtPrinters.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace hyt;

TEST(ProgramSettings, NetworkProxyComesFromTheIniFile)
{
    QTemporaryDir dir;
    EXPECT_TRUE(ProgramSettings::load(dir.path()).proxy.isEmpty());
    QFile ini(dir.filePath(ProgramSettings::fileName()));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The spaces around the proxy's equals sign must not reach the value.
    ini.write("[addresses]\nbanner=http://127.0.0.1:9/banner.html\n[network]\nproxy = socks5://127.0.0.1:1080\n");
    ini.close();
    const ProgramSettings settings = ProgramSettings::load(dir.path());
    EXPECT_EQ(settings.proxy, QStringLiteral("socks5://127.0.0.1:1080"));
    EXPECT_EQ(settings.bannerAddress, QStringLiteral("http://127.0.0.1:9/banner.html"));
}

TEST(ProgramSettings, IniBesideTheExecutableOverridesTheDefaults)
{
    hyt::test::TempDatabase db;
    EXPECT_EQ(ProgramSettings::load(db.folder()).bannerAddress, ProgramSettings::defaults().bannerAddress);
    QFile ini(db.folder() + QLatin1Char('/') + ProgramSettings::fileName());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[addresses]\nbanner=http://127.0.0.1:9/banner.html\n");
    ini.close();
    EXPECT_EQ(ProgramSettings::load(db.folder()).bannerAddress, QStringLiteral("http://127.0.0.1:9/banner.html"));
}

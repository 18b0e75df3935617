#include "store/StoreLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hyt;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class StoreLocationTest : public ::testing::Test {
protected:
    QString at(const QString &relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
};

TEST_F(StoreLocationTest, APortableFolderKeepsItsFilesBesideTheExecutable)
{
    writeFile(at(QStringLiteral("portable/rss.mdb")), "portable");
    // Even with an installed copy around, a database beside the program wins.
    writeFile(at(QStringLiteral("share/hongyuetai/rss.mdb")), "delivered");
    const StoreLocation location = StoreLocation::choose(at(QStringLiteral("portable")), at(QStringLiteral("data")),
                                                         at(QStringLiteral("share/hongyuetai")));
    EXPECT_EQ(location.folder(), at(QStringLiteral("portable")));
    EXPECT_EQ(location.databasePath(), at(QStringLiteral("portable/rss.mdb")));
    EXPECT_EQ(location.addressListPath(), at(QStringLiteral("portable/rss源地址.txt")));
    EXPECT_EQ(location.settingsPath(), at(QStringLiteral("portable/hongyuetai.ini")));
    EXPECT_TRUE(location.provide());
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("data"))));
}

TEST_F(StoreLocationTest, AnInstallUsesTheUsersDataFolderFilledOnceFromTheDeliveredFiles)
{
    writeFile(at(QStringLiteral("prefix/share/hongyuetai/rss.mdb")), "delivered");
    writeFile(at(QStringLiteral("prefix/share/hongyuetai/rss源地址.txt")), "list");
    QDir().mkpath(at(QStringLiteral("prefix/bin")));
    const StoreLocation location = StoreLocation::choose(at(QStringLiteral("prefix/bin")), at(QStringLiteral("home/data")),
                                                         at(QStringLiteral("prefix/share/hongyuetai")));
    EXPECT_EQ(location.folder(), at(QStringLiteral("home/data")));
    ASSERT_TRUE(location.provide());
    EXPECT_EQ(readFile(location.databasePath()), "delivered");
    EXPECT_EQ(readFile(location.addressListPath()), "list");
    EXPECT_FALSE(QFileInfo::exists(location.settingsPath()));
    EXPECT_TRUE(QFileInfo(location.databasePath()).isWritable());

    // The user's files are never replaced, and the next start finds them.
    writeFile(location.databasePath(), "the user's own");
    writeFile(location.databasePath() + QStringLiteral("-wal"), "log");
    writeFile(at(QStringLiteral("prefix/share/hongyuetai/rss.mdb")), "a newer delivery");
    const StoreLocation again = StoreLocation::choose(at(QStringLiteral("prefix/bin")), at(QStringLiteral("home/data")),
                                                      at(QStringLiteral("prefix/share/hongyuetai")));
    EXPECT_EQ(again.folder(), location.folder());
    ASSERT_TRUE(again.provide());
    EXPECT_EQ(readFile(again.databasePath()), "the user's own");
    EXPECT_EQ(readFile(again.databasePath() + QStringLiteral("-wal")), "log");
    EXPECT_EQ(QDir(again.folder()).entryList(QDir::Files).size(), 3);
}

TEST_F(StoreLocationTest, WithoutAnyDeliveredFileAWritableFolderIsUsedAsItIs)
{
    QDir().mkpath(at(QStringLiteral("bare")));
    const StoreLocation location = StoreLocation::choose(at(QStringLiteral("bare")), at(QStringLiteral("data")),
                                                         at(QStringLiteral("share/hongyuetai")));
    EXPECT_EQ(location.folder(), at(QStringLiteral("bare")));
    EXPECT_TRUE(location.deliveredFolder().isEmpty());
}

} // namespace

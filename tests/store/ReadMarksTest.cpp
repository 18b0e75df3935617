/*
 * Checks that marking an item as read changes one row only, and that an ini file in the program's
 * folder replaces the default banner address. The marks are read back by SQL, independently of the
 * view that wrote them.
 */
#include "store/ReadMarks.h"

#include "store/DatabaseView.h"
#include "store/ProgramSettings.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace hyt;
using hyt::test::TempDatabase;

TEST(ReadMarks, MarksOnlyTheFirstItemWithTheLink)
{
    TempDatabase db;
    db.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('1', 'first', 'http://a.example/it''s'),"
                           "('1', 'second', 'http://a.example/it''s'), ('1', 'other', 'http://b.example/')"));
    // The view is configured but not refreshed, so MarkItemRead has to work on a view that nobody
    // has opened yet.
    DatabaseView items;
    items.setDatabaseName(db.path());
    items.setRecordSource(QStringLiteral("newrss"));
    ReadMarks::MarkItemRead(items, QStringLiteral("http://a.example/it's"));
    // An unknown link must change nothing, including the row marked just before.
    ReadMarks::MarkItemRead(items, QStringLiteral("http://nowhere.example/"));
    EXPECT_EQ(db.joined(QStringLiteral("select bt || '=' || kk from newrss order by rowid")),
              QStringLiteral("first=1\nsecond=0\nother=0"));
}

TEST(ProgramSettings, IniBesideTheExecutableOverridesTheDefaults)
{
    TempDatabase db;
    // Without an ini file, load falls back to the defaults.
    EXPECT_EQ(ProgramSettings::load(db.folder()).bannerAddress, ProgramSettings::defaults().bannerAddress);
    QFile ini(db.folder() + QLatin1Char('/') + ProgramSettings::fileName());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[addresses]\nbanner=http://127.0.0.1:9/banner.html\n");
    ini.close();
    EXPECT_EQ(ProgramSettings::load(db.folder()).bannerAddress, QStringLiteral("http://127.0.0.1:9/banner.html"));
}

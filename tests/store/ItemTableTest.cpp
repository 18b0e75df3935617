#include "store/ItemTable.h"

#include "store/DatabaseView.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using namespace hyt;
using hyt::test::TempDatabase;

namespace {

class ItemTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setDatabaseName(db.path());
        ASSERT_TRUE(items.open());
    }

    qint64 rowIdOf(const QString &title)
    {
        return db.scalar(QStringLiteral("select rowid from newrss where bt = '%1' collate binary").arg(title)).toLongLong();
    }
    QString viewedFlags() { return db.joined(QStringLiteral("select bt || '=' || kk from newrss order by rowid")); }

    TempDatabase db;
    DatabaseView view;
    ItemTable items{view};
};

} // namespace

TEST_F(ItemTableTest, MarksOnlyTheFirstItemWithTheLink)
{
    db.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('1', 'first', 'http://a.example/it''s'),"
                           "('1', 'second', 'http://a.example/it''s'), ('1', 'other', 'http://b.example/')"));
    EXPECT_TRUE(items.markViewed(QStringLiteral("http://a.example/it's")));
    EXPECT_FALSE(items.markViewed(QStringLiteral("http://nowhere.example/")));
    EXPECT_EQ(viewedFlags(), QStringLiteral("first=1\nsecond=0\nother=0"));
}

// What a later reading needs: the first stored item of a title or a link, as
// the pass's dedup finds it, and that row again by its identity.
TEST_F(ItemTableTest, ARowFoundByTitleOrLinkIsMarkedByItsIdentity)
{
    db.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('1', 'Other', 'http://a.example/1'),"
                           "('1', 'Élan', 'http://a.example/2'), ('2', 'élan', 'http://a.example/3')"));
    const qint64 first = rowIdOf(QStringLiteral("Élan"));
    EXPECT_EQ(items.rowIdOfTitle(QStringLiteral("ÉLAN")), first);
    EXPECT_EQ(items.rowIdOfLink(QStringLiteral("http://a.example/2")), first);
    EXPECT_EQ(items.rowIdOfTitle(QStringLiteral("none")), std::nullopt);
    EXPECT_EQ(items.rowIdOfLink(QStringLiteral("http://none.example/")), std::nullopt);

    EXPECT_TRUE(items.markViewed(rowIdOf(QStringLiteral("élan"))));
    db.exec(QStringLiteral("delete from newrss where bt = 'Other'"));
    EXPECT_FALSE(items.markViewed(rowIdOf(QStringLiteral("Other"))));
    EXPECT_FALSE(items.markViewed(qint64(9999)));
    EXPECT_EQ(viewedFlags(), QStringLiteral("Élan=0\nélan=1"));
}

// The day is the history's key: an item of no day the reader reads has none
// (NULL), never an empty text.
TEST_F(ItemTableTest, AnAddedItemIsFoundByItsTitleInAnyCase)
{
    ASSERT_TRUE(items.add({QStringLiteral("Σοφία news"), QStringLiteral("http://a.example/1"), QStringLiteral("5 Jan 2026"),
                           QStringLiteral("甲"), QStringLiteral("3"), QDate(2026, 1, 5)}));
    ASSERT_TRUE(items.add({QStringLiteral("no day"), {}, QStringLiteral("yesterday"), {}, QStringLiteral("3"), std::nullopt}));

    const auto found = items.findTitle(QStringLiteral("ΣΟΦΊΑ NEWS"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->title, QStringLiteral("Σοφία news"));
    EXPECT_EQ(found->link, QStringLiteral("http://a.example/1"));
    EXPECT_EQ(found->author, QStringLiteral("甲"));
    EXPECT_EQ(found->date, QStringLiteral("5 Jan 2026"));
    EXPECT_FALSE(found->viewed);
    EXPECT_TRUE(items.hasTitle(QStringLiteral("NO DAY")));
    EXPECT_FALSE(items.hasTitle(QStringLiteral("no da")));
    EXPECT_EQ(db.joined(QStringLiteral("select id || ':' || ifnull(rqday, 'null') || ':' || quote(lj) || ':' || kk "
                                       "from newrss order by rowid")),
              QStringLiteral("3:2026-01-05:'http://a.example/1':0\n3:null:'':0"));
}

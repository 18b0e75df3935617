/*
 * Feeds parsed RSS documents to DocumentStore over the fixture's newrss table, then checks the
 * rows it returns and the table behind them. Tests seed the table with plain SQL before the call,
 * so a title in the document can be new or already known. listDocument answers with a row for each
 * item, taking known titles from the table, while collectDocument answers with the new items
 * alone, tagged with their source. Both add unknown titles to the table, so within a test an
 * earlier call decides what a later one sees as known.
 */
#include "feeds/DocumentStore.h"

#include "support/ItemTableFixture.h"
#include "support/RssBuilder.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

// The store is built from the base fixture's items; base classes are constructed before members,
// so items exists by the time store needs it.
class DocumentStoreTest : public ItemTableFixture {
protected:
    DocumentStore store{items};
};

// Dates travel as plain text: this exact string is expected back in the row and in the rq column,
// with no parsing or time zone conversion.
const QString kDate = QStringLiteral("Tue, 22 Dec 2026 08:00:00 +0800");

} // namespace

TEST_F(DocumentStoreTest, ListStoresNewItemsAndShowsKnownOnesFromTheStore)
{
    // Seeds three known titles under source 9, while the call below passes source 3, so a match
    // shows that titles are compared across sources. The kk values -1, 1 and 0 cover both outcomes
    // of the row's flag: the first two must give true, the last false.
    db.exec(QStringLiteral("insert into newrss (id, bt, lj, rq, zz, kk) values "
                           "('9', 'Known Title', 'http://other.example/known', 'old date', 'old author', -1),"
                           "('9', 'Seen one', 'http://other.example/seen', 'd', 'a', 1),"
                           "('9', 'Unseen', 'http://other.example/unseen', 'd', 'a', 0)"));
    // The second title differs from the seeded one in case alone and must still match. Each known
    // item arrives with another link and author, so a row built from the document instead of the
    // table would show.
    const auto rows = store.listDocument(
        parsed({{QStringLiteral("新闻一"), QStringLiteral("http://a.example/1"), kDate, QStringLiteral("记者甲")},
                {QStringLiteral("known title"), QStringLiteral("http://a.example/2"), kDate, QStringLiteral("b")},
                {QStringLiteral("Seen one"), QStringLiteral("http://a.example/3"), kDate, QStringLiteral("c")},
                {QStringLiteral("Unseen"), QStringLiteral("http://a.example/4"), kDate, QStringLiteral("d")}}),
        QStringLiteral("3"));
    // A row holds author before date, whereas the insert above lists rq before zz. 'old date',
    // 'old author' in the table therefore comes out as "old author", "old date".
    const QList<NewsListRow> expected{
        {QStringLiteral("新闻一"), QStringLiteral("http://a.example/1"), QStringLiteral("记者甲"), kDate, false},
        {QStringLiteral("Known Title"), QStringLiteral("http://other.example/known"), QStringLiteral("old author"),
         QStringLiteral("old date"), true},
        {QStringLiteral("Seen one"), QStringLiteral("http://other.example/seen"), QStringLiteral("a"), QStringLiteral("d"), true},
        {QStringLiteral("Unseen"), QStringLiteral("http://other.example/unseen"), QStringLiteral("a"), QStringLiteral("d"), false},
    };
    EXPECT_EQ(rows, expected);
    // Three seeded rows plus the one new item; a case-sensitive lookup would have added "known
    // title" as a fifth.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 4);
    EXPECT_EQ(stored(QStringLiteral("id"), QStringLiteral("新闻一")), QStringLiteral("3"));
    EXPECT_EQ(stored(QStringLiteral("rq"), QStringLiteral("新闻一")), kDate);
    // A new item starts with kk 0, which agrees with the false flag in its row.
    EXPECT_EQ(db.scalar(QStringLiteral("select kk from newrss where bt='新闻一'")).toInt(), 0);

    // Shown again, every row now comes from the store.
    const auto again = store.listDocument(parsed({{QStringLiteral("新闻一"), QStringLiteral("http://changed.example/"), {}, {}}}),
                                              QStringLiteral("3"));
    // Stops the test here on a wrong count, since the next line indexes the list.
    ASSERT_EQ(again.size(), 1);
    // The changed link and the absent author and date are ignored in favour of what the first call
    // stored.
    EXPECT_EQ(again[0], expected[0]);
}

TEST_F(DocumentStoreTest, RepeatedTitleInOneDocumentIsStoredOnceAndListedFromTheFirst)
{
    // The two titles differ in case alone, so the second must find the first although both arrive
    // in one call. The apostrophe also has to survive the trip into SQL and back.
    const auto rows = store.listDocument(
        parsed({{QStringLiteral("It's news"), QStringLiteral("http://a.example/1"), QStringLiteral("d1"), QStringLiteral("a1")},
                {QStringLiteral("IT'S NEWS"), QStringLiteral("http://a.example/2"), QStringLiteral("d2"), QStringLiteral("a2")}}),
        QStringLiteral("1"));
    ASSERT_EQ(rows.size(), 2);
    // The second row repeats the first item's spelling, link a.example/1, author and date; nothing
    // of the second item is kept.
    EXPECT_EQ(rows[1], (NewsListRow{QStringLiteral("It's news"), QStringLiteral("http://a.example/1"), QStringLiteral("a1"),
                                    QStringLiteral("d1"), false}));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 1);
}

TEST_F(DocumentStoreTest, MissingElementsLeaveEmptyFieldsWithoutShiftingOthers)
{
    // The middle item has a title and nothing else. If links were gathered in a list of their own
    // and paired by position, t2 would wrongly receive the link of t3.
    const auto rows = store.listDocument(
        parsed({{QStringLiteral("t1"), QStringLiteral("http://a.example/1"), QStringLiteral("d1"), QStringLiteral("a1")},
                {QStringLiteral("t2"), std::nullopt, std::nullopt, std::nullopt},
                {QStringLiteral("t3"), QStringLiteral("http://a.example/3"), QStringLiteral("d3"), QStringLiteral("a3")}}),
        QStringLiteral("1"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], (NewsListRow{QStringLiteral("t2"), {}, {}, {}, false}));
    EXPECT_EQ(rows[2].link, QStringLiteral("http://a.example/3"));
    EXPECT_EQ(rows[2].author, QStringLiteral("a3"));
    // Comparing with '' also rules out NULL, which SQL never treats as equal to an empty string.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss where bt='t2' and lj='' and zz='' and rq=''")).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("lj"), QStringLiteral("t3")), QStringLiteral("http://a.example/3"));
}

TEST_F(DocumentStoreTest, CollectGivesTheNewItemsRowsPerSourceInOrder)
{
    db.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('5', 'already stored', 'http://x.example/')"));
    // Of three items, "Already Stored" matches the seeded title regardless of case and is left
    // out; a2 has no link but still counts as new, which leaves two rows.
    auto rows = store.collectDocument(parsed({{QStringLiteral("a1"), QStringLiteral("http://a.example/1"), QStringLiteral("d"), QStringLiteral("w")},
                                              {QStringLiteral("Already Stored"), QStringLiteral("http://a.example/x"), {}, {}},
                                              {QStringLiteral("a2"), std::nullopt, {}, {}}}),
                                      QStringLiteral("1"), QStringLiteral("源一"));
    EXPECT_EQ(rows.size(), 2);
    const auto second = store.collectDocument(parsed({{QStringLiteral("b1"), QStringLiteral("http://b.example/1"), {}, {}},
                                                      {QStringLiteral("b2"), QStringLiteral("http://b.example/2"), {}, {}}}),
                                              QStringLiteral("2"), QStringLiteral("源二"));
    EXPECT_EQ(second.size(), 2);
    // Joins the batches in call order, so source 1's rows precede source 2's and the indexes below
    // run from a1 to b2.
    rows += second;
    ASSERT_EQ(rows.size(), 4);
    const QStringList titles{rows[0][NewItems::Title], rows[1][NewItems::Title], rows[2][NewItems::Title], rows[3][NewItems::Title]};
    EXPECT_EQ(titles, (QStringList{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("b1"), QStringLiteral("b2")}));
    EXPECT_EQ(rows[0][NewItems::Date], QStringLiteral("d"));
    EXPECT_EQ(rows[0][NewItems::Author], QStringLiteral("w"));
    EXPECT_TRUE(rows[1][NewItems::Link].isEmpty());
    EXPECT_EQ(rows[1][NewItems::SourceId], QStringLiteral("1"));
    EXPECT_EQ(rows[2][NewItems::SourceName], QStringLiteral("源二"));
    EXPECT_EQ(rows[3][NewItems::SourceId], QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("lj"), QStringLiteral("a2")), QString());
    // One seeded row, two new ones from the first source and two from the second.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 5);
}

TEST_F(DocumentStoreTest, FailingStoreStillListsAndBuffersTheItems)
{
    // Without the table both the lookup of known titles and the insert fail, yet the items must
    // still reach the caller.
    db.exec(QStringLiteral("drop table newrss"));
    const RssDocument document = FeedReader::readBytes(rssDocumentOf(QStringLiteral("t"), 2)).value();
    EXPECT_EQ(store.listDocument(document, QStringLiteral("1")).size(), 2);
    // With a working table this second call would return nothing, as listDocument would already
    // have stored both titles. Here nothing was kept, so both items count as new again.
    const auto rows = store.collectDocument(document, QStringLiteral("1"), QStringLiteral("n"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1][NewItems::Title], QStringLiteral("t1"));
}

/*
 * Runs a DocumentStore against the newrss table and checks both what it returns and what the table
 * holds afterwards. Documents are built in memory; listDocument gives a row for every item in
 * them, collectDocument gives rows for the new items alone, and collectSlice does the latter for
 * several documents in one transaction. An item counts as known by its title, whatever its case,
 * and not by its link. Tests seed the table through db before the call and query it through db
 * after, so the store and db must work on the same database.
 */
#include "feeds/DocumentStore.h"

#include "support/ItemTableFixture.h"
#include "support/RssBuilder.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

// The store is built from the items member of the base class, which C++ constructs first. Each
// test gets a new object, so nothing the store remembers passes from one test to the next.
class DocumentStoreTest : public ItemTableFixture {
protected:
    DocumentStore store{items};
};

// The date travels as plain text: the tests expect this exact string back from the table and in
// the rows, with no conversion of the zone or format.
const QString kDate = QStringLiteral("Tue, 22 Dec 2026 08:00:00 +0800");

QStringList titlesOf(const QList<NewItems::Row> &rows)
{
    QStringList titles;
    for (const NewItems::Row &row : rows)
        titles << row[NewItems::Title];
    return titles;
}

} // namespace

TEST_F(DocumentStoreTest, ListStoresNewItemsAndShowsKnownOnesFromTheStore)
{
    // The seeds differ from the incoming items in link, date and author, so a row shows where its
    // fields came from. The kk values -1, 1 and 0 cover the flag: -1 and 1 are both expected as
    // true in the listed row, 0 as false.
    db.exec(QStringLiteral("insert into newrss (id, bt, lj, rq, zz, kk) values "
                           "('9', 'Known Title', 'http://other.example/known', 'old date', 'old author', -1),"
                           "('9', 'Seen one', 'http://other.example/seen', 'd', 'a', 1),"
                           "('9', 'Unseen', 'http://other.example/unseen', 'd', 'a', 0)"));
    // The second item is spelled "known title" while the table holds "Known Title", so it is
    // recognised only if the comparison ignores case.
    const auto rows = store.listDocument(
        parsed({{QStringLiteral("新闻一"), QStringLiteral("http://a.example/1"), kDate, QStringLiteral("记者甲")},
                {QStringLiteral("known title"), QStringLiteral("http://a.example/2"), kDate, QStringLiteral("b")},
                {QStringLiteral("Seen one"), QStringLiteral("http://a.example/3"), kDate, QStringLiteral("c")},
                {QStringLiteral("Unseen"), QStringLiteral("http://a.example/4"), kDate, QStringLiteral("d")}}),
        QStringLiteral("3"));
    // The rows keep the document's order. The first has the document's own values, the other three
    // have the stored ones, down to the stored spelling of the title.
    const QList<NewsListRow> expected{
        {QStringLiteral("新闻一"), QStringLiteral("http://a.example/1"), QStringLiteral("记者甲"), kDate, false},
        {QStringLiteral("Known Title"), QStringLiteral("http://other.example/known"), QStringLiteral("old author"),
         QStringLiteral("old date"), true},
        {QStringLiteral("Seen one"), QStringLiteral("http://other.example/seen"), QStringLiteral("a"), QStringLiteral("d"), true},
        {QStringLiteral("Unseen"), QStringLiteral("http://other.example/unseen"), QStringLiteral("a"), QStringLiteral("d"), false},
    };
    EXPECT_EQ(rows, expected);
    // Three seeded rows and one new one make 4; a known title that was inserted again would raise
    // the count.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 4);
    EXPECT_EQ(stored(QStringLiteral("id"), QStringLiteral("新闻一")), QStringLiteral("3"));
    EXPECT_EQ(stored(QStringLiteral("rq"), QStringLiteral("新闻一")), kDate);
    EXPECT_EQ(db.scalar(QStringLiteral("select kk from newrss where bt='新闻一'")).toInt(), 0);

    // Shown again, every row now comes from the store.
    const auto again = store.listDocument(parsed({{QStringLiteral("新闻一"), QStringLiteral("http://changed.example/"), {}, {}}}),
                                              QStringLiteral("3"));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0], expected[0]);
}

TEST_F(DocumentStoreTest, RepeatedTitleInOneDocumentIsStoredOnceAndListedFromTheFirst)
{
    // The apostrophe in the title would end an SQL string literal early if it were pasted into the
    // statement, so this also checks that titles reach the database intact.
    const auto rows = store.listDocument(
        parsed({{QStringLiteral("It's news"), QStringLiteral("http://a.example/1"), QStringLiteral("d1"), QStringLiteral("a1")},
                {QStringLiteral("IT'S NEWS"), QStringLiteral("http://a.example/2"), QStringLiteral("d2"), QStringLiteral("a2")}}),
        QStringLiteral("1"));
    ASSERT_EQ(rows.size(), 2);
    // The second item's own link, date and author (2, d2, a2) are dropped for those of the first,
    // which was stored moments before in the same call. The flag stays false, since being stored
    // does not make an item read.
    EXPECT_EQ(rows[1], (NewsListRow{QStringLiteral("It's news"), QStringLiteral("http://a.example/1"), QStringLiteral("a1"),
                                    QStringLiteral("d1"), false}));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 1);
}

TEST_F(DocumentStoreTest, MissingElementsLeaveEmptyFieldsWithoutShiftingOthers)
{
    // The middle item has a title alone. If links, dates and authors were gathered as separate
    // lists and matched by position, t3's values would slide up into t2.
    const auto rows = store.listDocument(
        parsed({{QStringLiteral("t1"), QStringLiteral("http://a.example/1"), QStringLiteral("d1"), QStringLiteral("a1")},
                {QStringLiteral("t2"), std::nullopt, std::nullopt, std::nullopt},
                {QStringLiteral("t3"), QStringLiteral("http://a.example/3"), QStringLiteral("d3"), QStringLiteral("a3")}}),
        QStringLiteral("1"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], (NewsListRow{QStringLiteral("t2"), {}, {}, {}, false}));
    EXPECT_EQ(rows[2].link, QStringLiteral("http://a.example/3"));
    EXPECT_EQ(rows[2].author, QStringLiteral("a3"));
    // In SQL a comparison with NULL is not true, so a count of 1 also proves that the absent
    // fields were stored as empty strings and not as NULL.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss where bt='t2' and lj='' and zz='' and rq=''")).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("lj"), QStringLiteral("t3")), QStringLiteral("http://a.example/3"));
}

TEST_F(DocumentStoreTest, CollectGivesTheNewItemsRowsPerSourceInOrder)
{
    // Stored under id 5, while the document below is collected for source 1: a title known from
    // another source is still not new.
    db.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('5', 'already stored', 'http://x.example/')"));
    auto rows = store.collectDocument(parsed({{QStringLiteral("a1"), QStringLiteral("http://a.example/1"), QStringLiteral("d"), QStringLiteral("w")},
                                              {QStringLiteral("Already Stored"), QStringLiteral("http://a.example/x"), {}, {}},
                                              {QStringLiteral("a2"), std::nullopt, {}, {}}}),
                                      QStringLiteral("1"), QStringLiteral("源一"));
    // Three items came in and "Already Stored" matches the seeded row despite its case, which
    // leaves a1 and a2.
    EXPECT_EQ(rows.size(), 2);
    const auto second = store.collectDocument(parsed({{QStringLiteral("b1"), QStringLiteral("http://b.example/1"), {}, {}},
                                                      {QStringLiteral("b2"), QStringLiteral("http://b.example/2"), {}, {}}}),
                                              QStringLiteral("2"), QStringLiteral("源二"));
    EXPECT_EQ(second.size(), 2);
    // A caller can append the rows of one source to those of another; the order is then a1, a2
    // from the first call and b1, b2 from the second.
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
    // QString compares a null and an empty string as equal, so this holds for either and does not
    // tell them apart.
    EXPECT_EQ(stored(QStringLiteral("lj"), QStringLiteral("a2")), QString());
    // One seeded row, two from the first source and two from the second make 5.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 5);
}

TEST_F(DocumentStoreTest, FailingStoreStillListsAndBuffersTheItems)
{
    // With the table gone, both looking up and inserting fail in the database. The items must
    // reach the caller all the same.
    db.exec(QStringLiteral("drop table newrss"));
    // One parsed document serves both calls below, so neither may depend on the other having
    // stored anything.
    const RssDocument document = FeedReader::readBytes(rssDocumentOf(QStringLiteral("t"), 2)).value();
    EXPECT_EQ(store.listDocument(document, QStringLiteral("1")).size(), 2);
    const auto rows = store.collectDocument(document, QStringLiteral("1"), QStringLiteral("n"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1][NewItems::Title], QStringLiteral("t1"));
}

// One slice is one transaction: a title stored by a document before it in the
// slice is known, whatever its case, as one stored before the slice is.
TEST_F(DocumentStoreTest, TwoDocumentsOfASliceWithTheSameTitleStoreOneRow)
{
    db.exec(QStringLiteral("insert into newrss (id, bt, lj) values ('9', 'Stored before', 'http://x.example/')"));
    // The slice takes pointers to the documents, so both are named locals that live until
    // collectSlice has returned.
    const RssDocument first = parsed({{QStringLiteral("Same title"), QStringLiteral("http://a.example/1"), kDate, {}},
                                      {QStringLiteral("只在第一个"), QStringLiteral("http://a.example/2"), kDate, {}}});
    // "SAME TITLE" repeats a title from the first document and "stored BEFORE" one from the table.
    // Just the third item is new.
    const RssDocument second = parsed({{QStringLiteral("SAME TITLE"), QStringLiteral("http://b.example/1"), kDate, {}},
                                       {QStringLiteral("stored BEFORE"), QStringLiteral("http://b.example/2"), kDate, {}},
                                       {QStringLiteral("只在第二个"), QStringLiteral("http://b.example/3"), kDate, {}}});
    const DocumentStore::Slice slice = store.collectSlice(
        {{&first, QStringLiteral("1"), QStringLiteral("源一")}, {&second, QStringLiteral("2"), QStringLiteral("源二")}});
    ASSERT_FALSE(slice.locked);
    // The rows come grouped, one list per document in the order passed in; the size is asserted
    // first because the lines below index into it.
    ASSERT_EQ(slice.rows.size(), 2);
    EXPECT_EQ(titlesOf(slice.rows[0]), (QStringList{QStringLiteral("Same title"), QStringLiteral("只在第一个")}));
    EXPECT_EQ(titlesOf(slice.rows[1]), QStringList{QStringLiteral("只在第二个")});
    // Ordering by rowid shows the order of insertion. The shared title keeps id 1 and the link
    // from a.example, so the first document in the slice wins.
    EXPECT_EQ(db.joined(QStringLiteral("select bt || ' ' || id || ' ' || lj from newrss order by rowid")),
              QStringLiteral("Stored before 9 http://x.example/\n"
                             "Same title 1 http://a.example/1\n"
                             "只在第一个 1 http://a.example/2\n"
                             "只在第二个 2 http://b.example/3"));
}

// Without the write-ahead log a reader holds up the commit itself: the slice
// is rolled back whole and said to be locked, and the same store stores the
// next one once the reader is done.
TEST_F(DocumentStoreTest, ASliceWhoseCommitALockRefusesStoresNothingAndLeavesTheStoreUsable)
{
    items.setDatabaseName(QString());
    db.exec(QStringLiteral("pragma journal_mode = delete"));
    // Set before the store gets its database name back, so that the refused commit below gives up
    // after this wait.
    DatabaseView::setBusyWait(100);
    items.setDatabaseName(db.path());
    const RssDocument document = parsed({{QStringLiteral("t1"), QStringLiteral("http://a.example/1"), kDate, {}},
                                         {QStringLiteral("t2"), QStringLiteral("http://a.example/2"), kDate, {}}});
    db.exec(QStringLiteral("begin"));
    // A plain "begin" takes no lock in SQLite. This read is what takes the shared lock, which the
    // open transaction then holds until the rollback, so the select must stay even though its
    // count is plain.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 0);
    const DocumentStore::Slice refused = store.collectSlice({{&document, QStringLiteral("1"), QStringLiteral("源")}});
    // The read lock and the busy wait are both released before the checks. The wait is set on the
    // class and not on one store, so it would otherwise carry over into later tests.
    db.exec(QStringLiteral("rollback"));
    DatabaseView::setBusyWait(DatabaseView::kBusyWait);
    EXPECT_TRUE(refused.locked);
    EXPECT_TRUE(refused.rows.isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 0);

    // The same document goes in again, and both titles must come out as new. Had the refused slice
    // left a row or a remembered title behind, they would be missing here. The local name also
    // hides the fixture's stored() for the rest of the body.
    const DocumentStore::Slice stored = store.collectSlice({{&document, QStringLiteral("1"), QStringLiteral("源")}});
    EXPECT_FALSE(stored.locked);
    ASSERT_EQ(stored.rows.size(), 1);
    EXPECT_EQ(titlesOf(stored.rows[0]), (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss")).toInt(), 2);
}

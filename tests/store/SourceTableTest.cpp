/*
 * Checks SourceTable, which lists, adds, ticks and deletes the rows of rssid through a
 * DatabaseView it is given. Each case fills the table with its own rows, calls one or more methods
 * and compares the stored rows by SQL. One rule runs through the tests: an address matches a
 * stored one when they differ at most in the case of scheme and host, while the path must match
 * exactly.
 */
#include "store/SourceTable.h"

#include "store/DatabaseView.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace hyt;
using hyt::test::TempDatabase;

namespace {

// A copy of the delivered database holding only the rows a case arranges.
struct Table {
    // Takes the rows as SQL value tuples in the order bt, lj, gx, bs. The delivered sources are
    // deleted first, and an empty string leaves the table empty. The id is not given, so tests
    // that need one read it back from the table.
    explicit Table(const QString &rows)
    {
        db.exec(QStringLiteral("delete from rssid"));
        if (!rows.isEmpty())
            db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ") + rows);
        view.setDatabaseName(db.path());
    }
    // One line per source in id order, so both the content and the order of rows are compared.
    QString stored() { return db.joined(QStringLiteral("select bt || '|' || lj || '|' || gx from rssid order by id")); }

    // The order of these members matters: sources refers to view, which must be built before it,
    // and on destruction the view goes before the database it has open.
    TempDatabase db;
    DatabaseView view;
    SourceTable sources{view};
};

// Joins names with commas; a source without a name shows up as an empty place between two commas.
QString names(const QList<SourceTable::Source> &sources)
{
    QStringList names;
    for (const SourceTable::Source &source : sources)
        names << source.name;
    return names.join(QLatin1Char(','));
}

// One address is plain ASCII and the other has an umlaut in its host, so the cases can test
// folding for both kinds. The first flag is 0 and the second is -1.
const QString kTwoStored = QStringLiteral("('少数派', 'https://sspai.example/feed', 0, 0), ('Ärger', 'http://ärger.example/rss', -1, 0)");

struct AddCase {
    const char *what;
    const char16_t *name;
    const char16_t *address;
    bool updating;
    SourceTable::Adding expected;
};

// Only the address decides: a stored name at a new address is added, while a new name at a stored
// address is refused.
const AddCase kAddCases[] = {
    {"the same address", u"新", u"https://sspai.example/feed", true, SourceTable::Adding::Exists},
    {"scheme and host in capitals", u"新", u"HTTPS://SSPAI.EXAMPLE/feed", true, SourceTable::Adding::Exists},
    {"the host in another case beyond ASCII", u"新", u"HTTP://ÄRGER.EXAMPLE/rss", true, SourceTable::Adding::Exists},
    {"the path in capitals", u"新", u"https://sspai.example/FEED", true, SourceTable::Adding::Added},
    {"the path in capitals beyond ASCII", u"新", u"http://ärger.example/RSS", true, SourceTable::Adding::Added},
    {"a stored name at a new address", u"少数派", u"https://sspai.example/feed2", true, SourceTable::Adding::Added},
    {"an address one character longer", u"新", u"https://sspai.example/feed/", false, SourceTable::Adding::Added},
    {"quotes in name and address", u"it's \"新\"", u"http://q.example/it's\"", false, SourceTable::Adding::Added},
};

} // namespace

TEST(SourceTable, AddsASourceUnlessItsAddressIsStored)
{
    for (const AddCase &c : kAddCases) {
        SCOPED_TRACE(c.what);
        Table table(kTwoStored);
        const QString before = table.stored();
        const QString name = QString::fromUtf16(c.name), address = QString::fromUtf16(c.address);
        EXPECT_EQ(table.sources.add(name, address, c.updating), c.expected);
        // The expected line for a new row: the address exactly as given, with no folding of its
        // case, and the flag as -1 or 0.
        const QString added = name + QLatin1Char('|') + address + (c.updating ? QStringLiteral("|-1") : QStringLiteral("|0"));
        EXPECT_EQ(table.stored(), c.expected == SourceTable::Adding::Added ? before + QLatin1Char('\n') + added : before);
        // What was added is a duplicate from then on.
        EXPECT_EQ(table.sources.add(QStringLiteral("again"), address, true), SourceTable::Adding::Exists);
    }
}

// The first and third rows differ only in the case of the host, so they count as the same address
// and a change must touch the first alone. Switching off the address in capitals gives 0,0,-1,
// with the third row still on.
TEST(SourceTable, TicksTheFirstSourceWithTheAddress)
{
    struct Case {
        const char *what;
        const char *address;
        bool updating;
        bool changed;
        const char *flags;
    };
    const Case cases[] = {
        {"on", "http://b.example/", true, true, "-1,-1,-1"},
        {"off, by the address in capitals", "HTTP://A.EXAMPLE/", false, true, "0,0,-1"},
        {"on when on already", "http://a.example/", true, true, "-1,0,-1"},
        {"an address nobody has", "http://nowhere.example/", false, false, "-1,0,-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Table table(QStringLiteral("('甲', 'http://a.example/', -1, 0), ('乙', 'http://b.example/', 0, 0), "
                                   "('丙', 'http://A.example/', -1, 0)"));
        // The result tells whether a source was found and saved, not whether its flag differs:
        // ticking one that is on already returns true.
        EXPECT_EQ(table.sources.setUpdating(QLatin1String(c.address), c.updating), c.changed);
        EXPECT_EQ(table.db.joined(QStringLiteral("select group_concat(gx) from (select gx from rssid order by id)")),
                  QLatin1String(c.flags));
    }
}

TEST(SourceTable, FindsAnAddressByTheCaseOfItsPath)
{
    // Two sources whose paths differ only in case: each is found, not the first.
    Table table(QStringLiteral("('大', 'http://a.example/X', 0, 0), ('小', 'http://a.example/x', 0, 0)"));
    // The database's own search ignores case and would stop at the first row, whose path is X. The
    // path x must lead on to the second.
    EXPECT_TRUE(table.sources.setUpdating(QStringLiteral("HTTP://A.EXAMPLE/x"), true));
    EXPECT_EQ(table.stored(), QStringLiteral("大|http://a.example/X|0\n小|http://a.example/x|-1"));
    // A search ignoring the path's case is no help here either: no stored path is Y, so nothing
    // changes.
    EXPECT_FALSE(table.sources.setUpdating(QStringLiteral("http://a.example/Y"), true));
    EXPECT_EQ(table.sources.remove(QStringLiteral("http://a.example/x")), SourceTable::Deleting::Deleted);
    EXPECT_EQ(table.stored(), QStringLiteral("大|http://a.example/X|0"));
}

// A list is checked against the stored rows and against its own earlier entries. Of the four, the
// first matches a stored source and the third repeats the second with its scheme in capitals,
// which leaves 2 added and 2 existing.
TEST(SourceTable, AddsAListOnceEachAgainstTheTableAndItself)
{
    Table table(kTwoStored);
    const SourceTable::Counts counts = table.sources.addAll({
        {QStringLiteral("stored, host in capitals"), QStringLiteral("https://SSPAI.example/feed"), true},
        {QStringLiteral("新"), QStringLiteral("https://sspai.example/FEED"), false},
        {QStringLiteral("again in the list"), QStringLiteral("HTTPS://sspai.example/FEED"), true},
        {QStringLiteral("另"), QStringLiteral("http://other.example/rss"), true},
    });
    EXPECT_TRUE(counts.ok);
    EXPECT_EQ(counts.added, 2);
    EXPECT_EQ(counts.existing, 2);
    // The first of two equal entries wins: the third one's name and its updating flag of true are
    // dropped, and the row keeps 0. Sources already stored are not altered either.
    EXPECT_EQ(table.stored(), QStringLiteral("少数派|https://sspai.example/feed|0\nÄrger|http://ärger.example/rss|-1\n"
                                             "新|https://sspai.example/FEED|0\n另|http://other.example/rss|-1"));
    // The same view adds one by one afterwards, by the same rule.
    EXPECT_EQ(table.sources.add(QStringLiteral("x"), QStringLiteral("http://OTHER.example/rss"), true), SourceTable::Adding::Exists);
}

// Both -1 and 1 in bs mark a delivered source, which is refused and stays. An address that is not
// stored gives the same Refused, so that result does not tell the two apart; Failed is kept for a
// database that cannot be written.
TEST(SourceTable, DeletesOnlyAStoredSourceOfTheUser)
{
    struct Case {
        const char *what;
        const char *address;
        SourceTable::Deleting expected;
        const char *left;
    };
    const Case cases[] = {
        {"a delivered source", "http://d.example/", SourceTable::Deleting::Refused, "内置,一,mine"},
        {"a delivered source flagged 1", "http://one.example/", SourceTable::Deleting::Refused, "内置,一,mine"},
        {"the user's, by the address in capitals", "HTTP://M.EXAMPLE/", SourceTable::Deleting::Deleted, "内置,一"},
        {"an address nobody has", "http://nowhere.example/", SourceTable::Deleting::Refused, "内置,一,mine"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Table table(QStringLiteral("('内置', 'http://d.example/', -1, -1), ('一', 'http://one.example/', 0, 1), "
                                   "('mine', 'http://m.example/', 0, 0)"));
        EXPECT_EQ(table.sources.remove(QLatin1String(c.address)), c.expected);
        EXPECT_EQ(table.db.joined(QStringLiteral("select group_concat(bt) from (select bt from rssid order by id)")),
                  QString::fromUtf8(c.left));
    }
}

TEST(SourceTable, ListsEverySourceAndThoseAPassFetches)
{
    // A check box's 1 is stored as -1; 2 is no mark; a pass needs a name and an address.
    Table table(QStringLiteral("('n1', 'http://1.example/', -1, 0), ('n2', 'http://2.example/', 0, 0), "
                               "('n3', 'http://3.example/', 1, 0), (NULL, 'http://4.example/', -1, 0), "
                               "('n5', NULL, -1, 0), ('n6', 'http://6.example/', 2, 0), ('n7', 'http://7.example/', -1, -1)"));
    // The file has to be open before all() is read; marked() is called elsewhere without an open()
    // before it.
    ASSERT_TRUE(table.sources.open());
    const QList<SourceTable::Source> all = table.sources.all();
    EXPECT_EQ(names(all), QStringLiteral("n1,n2,n3,,n5,n6,n7"));
    QStringList shown;
    for (const SourceTable::Source &source : all)
        shown << source.updateFlag.toString() + (source.updating() ? QStringLiteral("+") : QStringLiteral("-"));
    // The row inserted with 1 reads back as -1. The one with 2 keeps its 2 and counts as updating
    // here, yet it is missing from the marked list below.
    EXPECT_EQ(shown.join(QLatin1Char(',')), QStringLiteral("-1+,0-,-1+,-1+,-1+,2+,-1+"));

    // Of the seven rows, n2 is off, n6 holds 2, the fourth has no name and n5 has no address,
    // which leaves n1, n3 and n7.
    const QList<SourceTable::Source> marked = table.sources.marked();
    EXPECT_EQ(names(marked), QStringLiteral("n1,n3,n7"));
    QStringList fetched;
    for (const SourceTable::Source &source : marked)
        fetched << source.id + QLatin1Char(' ') + source.address;
    // Ids and addresses are compared with a direct query, since the ids are assigned by the
    // database and cannot be written into the test.
    EXPECT_EQ(fetched.join(QLatin1Char('\n')),
              table.db.joined(QStringLiteral("select id || ' ' || lj from rssid where bt in ('n1', 'n3', 'n7') order by id")));

    // After a pass's read the same view adds and finds in the table again.
    EXPECT_EQ(table.sources.add(QStringLiteral("n8"), QStringLiteral("http://8.example/"), true), SourceTable::Adding::Added);
    EXPECT_EQ(names(table.sources.marked()), QStringLiteral("n1,n3,n7,n8"));
}

TEST(SourceTable, FindsTheIdOfTheFirstSourceWithAName)
{
    Table table(QStringLiteral("('Zed', 'http://z.example/', 0, 0), ('甲', 'http://a.example/', 0, 0), "
                               "('zed', 'http://z2.example/', 0, 0)"));
    // Zed and zed both match without case, so the lower id must be returned.
    EXPECT_EQ(table.sources.idOfName(QStringLiteral("ZED")), table.db.scalar(QStringLiteral("select min(id) from rssid")).toString());
    EXPECT_EQ(table.sources.idOfName(QStringLiteral("甲")),
              table.db.scalar(QStringLiteral("select id from rssid where bt = '甲'")).toString());
    // An unknown name gives an empty string instead of an error.
    EXPECT_EQ(table.sources.idOfName(QStringLiteral("nobody")), QString());
}

// A database that cannot be opened reads as an empty list, so only open() reveals the difference.
// Adding must report Failed and not Exists, or a caller would tell the user that the source is
// already stored.
TEST(SourceTable, AFileThatCannotBeOpenedListsNothing)
{
    DatabaseView view;
    view.setDatabaseName(QStringLiteral("/nonexistent/rss.mdb"));
    SourceTable sources(view);
    EXPECT_FALSE(sources.open());
    EXPECT_TRUE(sources.all().isEmpty());
    EXPECT_TRUE(sources.marked().isEmpty());
    EXPECT_EQ(sources.add(QStringLiteral("n"), QStringLiteral("http://n.example/"), true), SourceTable::Adding::Failed);
}

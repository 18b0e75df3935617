/*
 * Runs history searches by title, source and day on a temporary database and compares the titles
 * found, order included, with expected lists. Rows enter by two ways: insert() writes the columns
 * directly, for the title and source tests, while ingest() stores a document through DocumentStore
 * under a chosen time zone, for tests of the stored day. HistoryQuery supplies the statement and
 * its bound values, and found() runs it on the fixture's view and reads to the end. Two tests look
 * at the statement itself: its text must not vary with what the user typed, and its plan must use
 * the day index.
 */
#include "feeds/DocumentStore.h"
#include "store/DatabaseView.h"
#include "store/HistoryQuery.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"
#include "support/TimeZoneScope.h"

#include <QByteArray>
#include <QSqlRecord>
#include <QStringList>

#include <gtest/gtest.h>


using namespace hyt;
using namespace hyt::test;

namespace {

// The default day of found() and the default date of insert() must name the same day. Title and
// source tests rely on this to leave the day out.
const QDate kDay(2026, 12, 22);
const QString kDayText = QStringLiteral("2026-12-22 08:00:00");

class HistoryQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        items.setDatabaseName(db.path());
        items.setRecordSource(QStringLiteral("newrss"));
    }

    // Every value goes in bound, so titles may hold any quote.
    void insert(const QString &sourceId, const QString &title, const QString &date = kDayText)
    {
        // Writing goes through a view of its own, so the view that runs the queries is left alone.
        // The order matters: addNew() begins the row, the values fill it, update() stores it. No
        // rqday is set here; the row is found because its date text contains the day.
        DatabaseView writer;
        writer.setDatabaseName(db.path());
        writer.setRecordSource(QStringLiteral("newrss"));
        ASSERT_TRUE(writer.addNew());
        writer.setValue(QStringLiteral("id"), sourceId);
        writer.setValue(QStringLiteral("bt"), title);
        writer.setValue(QStringLiteral("lj"), QStringLiteral("http://news.example/") + title);
        writer.setValue(QStringLiteral("rq"), date);
        ASSERT_TRUE(writer.update());
    }

    // Returns the titles in the order the statement gives them. A failed run is reported with its
    // statement and the function goes on, because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    QStringList found(const HistoryQuery &query)
    {
        QStringList titles;
        EXPECT_TRUE(query.run(items)) << query.selectText().toStdString();
        // Reading starts at the row the run left current and leaves the view at its end, so each
        // search needs a run of its own.
        for (; !items.isEof(); items.moveNext())
            titles << items.value(QStringLiteral("bt")).toString();
        return titles;
    }

    QStringList found(const QString &title, const QString &source = {}, const QDate &day = kDay)
    {
        return found(HistoryQuery(title, source, day));
    }

    TempDatabase db;
    DatabaseView items;
};

// The cases below refer to these titles by index, and expected lists follow this order because the
// rows are inserted in it. Most titles carry one character that patterns or SQL treat specially,
// such as the star in number 6 or the percent sign in number 8. Add new ones at the end, and then
// check the cases that expect the whole list.
const QStringList kTitles = {
    QStringLiteral("Apple pie recipe"), QStringLiteral("apple TART"),     QStringLiteral("Banana 2026"),
    QStringLiteral("O'Brien's news"),   QStringLiteral("经济增长 中国"),  QStringLiteral("中国经济"),
    QStringLiteral("a*b star"),         QStringLiteral("x?y"),            QStringLiteral("100% sure"),
    QStringLiteral("Under_score"),      QStringLiteral("CAFÉ au lait"),   QStringLiteral("[bracket] title"),
    QStringLiteral("caret ^ here"),
};

} // namespace

// A pattern may match anywhere in a title. A star stands for any run of characters, a question
// mark for one character, a hash for one digit, and brackets for one character of a set, which a
// leading exclamation mark turns round.
TEST_F(HistoryQueryTest, TitlePatternsKeepTheirMeaningAndIgnoreCase)
{
    for (const QString &title : kTitles)
        insert(QStringLiteral("1"), title);
    struct Case {
        const char *pattern;
        QStringList titles;
    };
    // Some cases turn on one detail. "#%" finds "100% sure" through its "0%". "经济*中国" needs that
    // order, so "中国经济" is left out. "[!b]anana" fails because the letter before "anana" is a B,
    // whatever its case. A caret in a set is an ordinary character: "[^x]" finds the titles with a
    // caret or an x. A bracket that is never closed stands for itself, so "[b" finds "[bracket]
    // title". The SQL wildcards "%" and "_" have no special meaning either.
    const Case cases[] = {
        {"", kTitles},
        {"*", kTitles},
        {"?", kTitles},
        {"apple", {kTitles[0], kTitles[1]}},
        {"APPLE PIE", {kTitles[0]}},
        {"pie*rec", {kTitles[0]}},
        {"pie*tart", {}},
        {"b?nana", {kTitles[2]}},
        {"20##", {kTitles[2]}},
        {"#%", {kTitles[8]}},
        {"#", {kTitles[2], kTitles[8]}},   // a digit, never a letter
        {"b#nana", {}},
        {"[ab]pple", {kTitles[0], kTitles[1]}},
        {"[A-C]anana", {kTitles[2]}},
        {"[!b]anana", {}},
        {"[!x]anana", {kTitles[2]}},
        {"[x-z]anana", {}},
        {"O'Brien", {kTitles[3]}},
        {"'", {kTitles[3]}},
        {"' OR '1'='1", {}},
        {"中国", {kTitles[4], kTitles[5]}},
        {"经济*中国", {kTitles[4]}},
        {"中?经", {kTitles[5]}},
        {"[中]国经", {kTitles[5]}},
        {"[*]", {kTitles[6]}},
        {"x[?]y", {kTitles[7]}},
        {"%", {kTitles[8]}},
        {"_", {kTitles[9]}},
        {"café", {kTitles[10]}},
        {"[é]", {kTitles[10]}},
        {"[b", {kTitles[11]}},
        {"[[]b", {kTitles[11]}},
        {"]", {kTitles[11]}},
        {"^", {kTitles[12]}},
        {"[^]", {kTitles[12]}},
        {"[^x]", {kTitles[7], kTitles[12]}},
        {"[!^]", kTitles},
    };
    // A failed case prints its pattern and the rest still run.
    for (const Case &c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.pattern)), c.titles) << c.pattern;
}

TEST_F(HistoryQueryTest, TitlePatternsIgnoreCaseInEveryScript)
{
    const QStringList titles = {QStringLiteral("Élan Ｃｈｉｎａ"), QStringLiteral("ΕΙΔΗΣΕΙΣ σήμερα"),
                                QStringLiteral("Новости МОСКВЫ"), QStringLiteral("Die Straße"), QStringLiteral("中国新闻")};
    for (const QString &title : titles)
        insert(QStringLiteral("1"), title);
    struct Case {
        const char *pattern;
        QStringList titles;
    };
    // Case is ignored but nothing else is. Full-width "ＣＨＩＮＡ" finds the full-width title, while
    // plain "CHINA" does not, and the traditional "新聞" does not find "新闻". Folding may change the
    // length: "STRASSE" finds "Straße", where one letter equals two. Both small forms of the Greek
    // sigma match the capital.
    const Case cases[] = {
        {"élan ｃｈｉｎａ", {titles[0]}},
        {"ÉLAN ＣＨＩＮＡ", {titles[0]}},
        {"ＣＨＩＮＡ", {titles[0]}},
        {"CHINA", {}},
        {"ειδησεις ΣΉΜΕΡΑ", {titles[1]}},
        {"новости москвы", {titles[2]}},
        {"[Н]ОВОСТИ", {titles[2]}},
        {"STRASSE", {titles[3]}},
        {"新闻", {titles[4]}},
        {"新聞", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.pattern)), c.titles) << c.pattern;
}

TEST_F(HistoryQueryTest, UserTextNeverChangesTheStatement)
{
    const HistoryQuery plain(QStringLiteral("news"), QStringLiteral("1"), kDay);
    const HistoryQuery hostile(QStringLiteral("x'); DROP TABLE newrss; --"), QStringLiteral("1' OR '1'='1"), kDay);
    // Both queries have a title and a source, so equal statements show that the texts travel as
    // bound values.
    EXPECT_EQ(hostile.selectText(), plain.selectText());
    insert(QStringLiteral("1"), QStringLiteral("news"));
    EXPECT_EQ(found(hostile), QStringList());
    // Running this after the hostile query also shows that the table and its row are still there.
    EXPECT_EQ(found(plain), QStringList{QStringLiteral("news")});
}

TEST_F(HistoryQueryTest, SourceIsMatchedExactly)
{
    // The ids contain one another on purpose: a search by part of the id for "1" would also bring
    // 10, 11 and 21. The id "1" comes twice, so both of its rows must be found.
    for (const char *source : {"1", "10", "11", "21", "2", "1"})
        insert(QString::fromLatin1(source), QStringLiteral("from ") + QString::fromLatin1(source));
    EXPECT_EQ(found({}, QStringLiteral("1")), (QStringList{QStringLiteral("from 1"), QStringLiteral("from 1")}));
    EXPECT_EQ(found({}, QStringLiteral("11")), QStringList{QStringLiteral("from 11")});
    EXPECT_EQ(found({}, QStringLiteral("99")), QStringList());
    EXPECT_EQ(found({}).size(), 6);
    // Both conditions hold together: the title alone would find "from 21" and "from 2".
    EXPECT_EQ(found(QStringLiteral("FROM 2"), QStringLiteral("21")), QStringList{QStringLiteral("from 21")});
}

// The day of a stored item comes from its date as the reader stores it.
class HistoryDayTest : public HistoryQueryTest {
protected:
    // Stores the items as one document of source 1. The local day is worked out during this call,
    // so the time zone must be set before it.
    void ingest(const QList<std::pair<QString, QString>> &titleAndDate)
    {
        RssDocument document;
        for (const auto &[title, date] : titleAndDate)
            document.items.append({title, QStringLiteral("http://news.example/") + title, date, QString()});
        DatabaseView store;
        store.setDatabaseName(db.path());
        store.setRecordSource(QStringLiteral("newrss"));
        DocumentStore(store).listDocument(document, QStringLiteral("1"));
    }

private:
    // Sets UTC+8 before the test body runs. Its destructor puts the old zone back, also after a
    // test has changed the zone through TimeZoneScope::use().
    TimeZoneScope m_zone{"Asia/Shanghai"};
};

TEST_F(HistoryDayTest, FindsTheDayInTheDateTextOrOnTheDateReadInLocalTime)
{
    // In this zone 20:00 GMT on the 22nd is 04:00 on the 23rd. That RFC date does not contain the
    // day in ISO form, so it counts for the 23rd alone.
    ingest({
        {QStringLiteral("rfc same day"), QStringLiteral("Tue, 22 Dec 2026 08:00:00 +0800")},
        {QStringLiteral("rfc next day here"), QStringLiteral("Tue, 22 Dec 2026 20:00:00 GMT")},
        {QStringLiteral("plain text day"), QStringLiteral("2026-12-22 23:59")},
        {QStringLiteral("iso from the west"), QStringLiteral("2026-12-22T20:00:00-05:00")},
        {QStringLiteral("chinese"), QStringLiteral("2026年12月23日 10:00")},
        {QStringLiteral("unreadable"), QStringLiteral("昨天 22 Dec 2026")},
        {QStringLiteral("no date"), QString()},
    });
    // The two rows are "unreadable" and "no date": a date with a foreign word before it is not
    // read in part.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss where rqday is null")).toInt(), 2);
    EXPECT_EQ(found({}, {}, QDate(2026, 12, 22)),
              (QStringList{QStringLiteral("rfc same day"), QStringLiteral("plain text day"),
                           QStringLiteral("iso from the west")}));
    // The ISO date names the 22nd and falls on the 23rd here: found on both.
    EXPECT_EQ(found({}, {}, QDate(2026, 12, 23)),
              (QStringList{QStringLiteral("rfc next day here"), QStringLiteral("iso from the west"),
                           QStringLiteral("chinese")}));
    EXPECT_EQ(found({}, {}, QDate(2026, 12, 21)), QStringList());
    // An invalid day must not match the rows that have no day.
    EXPECT_EQ(found({}, {}, QDate()), QStringList());
    EXPECT_EQ(found(QStringLiteral("RFC"), QStringLiteral("1"), QDate(2026, 12, 23)),
              QStringList{QStringLiteral("rfc next day here")});
}

// The day condition reads the index on rqday; it finds exactly the rows that a
// search of every stored date text for the day, or of every stored day, found.
TEST_F(HistoryDayTest, TheIndexedDayConditionFindsWhatTheFullSearchFound)
{
    // Texts whose written day and local day can differ, with offsets up to the largest that two
    // digits each can write, beside texts with no offset, no time, an impossible hour or no date.
    const QStringList texts = {
        QStringLiteral("2026-12-22T00:00:00+99:59"), QStringLiteral("2026-12-22T23:59:00-99:59"),
        QStringLiteral("2026-12-22T23:59:00-12:00"), QStringLiteral("2026-12-22T00:01:00+14:00"),
        QStringLiteral("2026-12-22T20:00:00-05:00"), QStringLiteral("2026-12-22 23:59"),
        QStringLiteral("2026-12-22"),                QStringLiteral("2026年12月22日 10:00"),
        QStringLiteral("Tue, 22 Dec 2026 23:30:00 -1200"), QStringLiteral("22 Dec 2026 00:10:00 +1400"),
        QStringLiteral("发布于 2026-12-22"),         QStringLiteral("2026-12-22T25:00:00Z"),
        QStringLiteral("  2026-12-21T22:00:00Z  "),  QStringLiteral("2026-12-31T23:00:00-03:00"),
        QString(),
    };
    // UTC+8, UTC+14 and UTC-12, as the sign in the Etc names is reversed. The same texts therefore
    // fall on different local days, and the zone in the title tells the copies apart.
    for (const char *zone : {"Asia/Shanghai", "Pacific/Kiritimati", "Etc/GMT+12"}) {
        TimeZoneScope::use(zone);
        QList<std::pair<QString, QString>> items;
        for (const QString &text : texts)
            items.append({QString::fromLatin1(zone) + QLatin1Char('|') + text, text});
        ingest(items);
    }
    // Rows of earlier readers, which stored no day.
    db.exec(QStringLiteral("insert into newrss (id, bt, rq) values (1, 'old iso', '2026-12-22T08:00:00Z'), "
                           "(1, 'old text', 'x 2026-12-23 y')"));
    // Without enough rows whose stored day is absent from their text, the comparison below could
    // pass although the stored day was never used.
    ASSERT_GT(db.scalar(QStringLiteral("select count(*) from newrss where rqday is not null and instr(rq, rqday) = 0")).toInt(), 5);

    DatabaseView fullSearch;
    fullSearch.setDatabaseName(db.path());
    fullSearch.setRecordSource(QStringLiteral("SELECT bt FROM newrss WHERE (instr(rq, ?) > 0 OR rqday = ?) ORDER BY rowid"));
    // The range runs well past the texts on both sides and crosses the year: 23:00 on 31 December
    // at -03:00 is already 1 January in UTC.
    for (QDate day(2026, 12, 14); day <= QDate(2027, 1, 6); day = day.addDays(1)) {
        const QString text = day.toString(Qt::ISODate);
        QStringList expected;
        // The statement has two placeholders, one for the text search and one for the stored day,
        // so the same day is bound twice.
        ASSERT_TRUE(fullSearch.refreshWith({text, text}));
        for (; !fullSearch.isEof(); fullSearch.moveNext())
            expected << fullSearch.value(QStringLiteral("bt")).toString();
        EXPECT_EQ(found({}, {}, day), expected) << text.toStdString();
    }
}

TEST_F(HistoryQueryTest, TheDayIsFoundThroughTheIndexWhateverElseIsAsked)
{
    for (const HistoryQuery &query : {HistoryQuery({}, {}, kDay), HistoryQuery(QStringLiteral("新闻"), QStringLiteral("3"), kDay)}) {
        QStringList plan;
        DatabaseView explain;
        explain.setDatabaseName(db.path());
        // The explained statement keeps its placeholders, so it takes the same bound values as the
        // real one.
        ASSERT_TRUE(explain.readEach(QStringLiteral("EXPLAIN QUERY PLAN ") + query.selectText(), query.binds(),
                                     [&](const QSqlRecord &step) {
                                         plan << step.value(QStringLiteral("detail")).toString();
                                         return true;
                                     }));
        const QString steps = plan.join(QLatin1Char('\n'));
        // The words are those of SQLite's plan. The index must be used twice and the table never
        // read from end to end, with or without a title and source.
        EXPECT_EQ(steps.count(QStringLiteral("USING INDEX newrss_rqday")), 2) << steps.toStdString();
        EXPECT_FALSE(steps.contains(QStringLiteral("SCAN newrss"))) << steps.toStdString();
    }
}

TEST_F(HistoryDayTest, FindsSlashedAndDottedDatesByTheirDay)
{
    // None of these texts contains "2026-12-24", so they can be found by their stored day alone.
    // The last one lies just past midnight of the next day and must stay out.
    ingest({
        {QStringLiteral("slashed"), QStringLiteral("2026/12/24 08:00:00")},
        {QStringLiteral("slashed day"), QStringLiteral("2026/12/24")},
        {QStringLiteral("dotted"), QStringLiteral("2026.12.24")},
        {QStringLiteral("another day"), QStringLiteral("2026/12/25 00:00")},
    });
    EXPECT_EQ(found({}, {}, QDate(2026, 12, 24)),
              (QStringList{QStringLiteral("slashed"), QStringLiteral("slashed day"), QStringLiteral("dotted")}));
}

#include "feeds/DocumentStore.h"
#include "store/DatabaseView.h"
#include "store/HistoryQuery.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"
#include "support/TimeZoneScope.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>


using namespace hyt;
using namespace hyt::test;

namespace {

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

    QStringList found(const HistoryQuery &query)
    {
        QStringList titles;
        EXPECT_TRUE(query.run(items)) << query.selectText().toStdString();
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

const QStringList kTitles = {
    QStringLiteral("Apple pie recipe"), QStringLiteral("apple TART"),     QStringLiteral("Banana 2026"),
    QStringLiteral("O'Brien's news"),   QStringLiteral("经济增长 中国"),  QStringLiteral("中国经济"),
    QStringLiteral("a*b star"),         QStringLiteral("x?y"),            QStringLiteral("100% sure"),
    QStringLiteral("Under_score"),      QStringLiteral("CAFÉ au lait"),   QStringLiteral("[bracket] title"),
    QStringLiteral("caret ^ here"),
};

} // namespace

TEST_F(HistoryQueryTest, TitlePatternsKeepTheirMeaningAndIgnoreCase)
{
    for (const QString &title : kTitles)
        insert(QStringLiteral("1"), title);
    struct Case {
        const char *pattern;
        QStringList titles;
    };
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
    EXPECT_EQ(hostile.selectText(), plain.selectText());
    insert(QStringLiteral("1"), QStringLiteral("news"));
    EXPECT_EQ(found(hostile), QStringList());
    EXPECT_EQ(found(plain), QStringList{QStringLiteral("news")});
}

TEST_F(HistoryQueryTest, SourceIsMatchedExactly)
{
    for (const char *source : {"1", "10", "11", "21", "2", "1"})
        insert(QString::fromLatin1(source), QStringLiteral("from ") + QString::fromLatin1(source));
    EXPECT_EQ(found({}, QStringLiteral("1")), (QStringList{QStringLiteral("from 1"), QStringLiteral("from 1")}));
    EXPECT_EQ(found({}, QStringLiteral("11")), QStringList{QStringLiteral("from 11")});
    EXPECT_EQ(found({}, QStringLiteral("99")), QStringList());
    EXPECT_EQ(found({}).size(), 6);
    EXPECT_EQ(found(QStringLiteral("FROM 2"), QStringLiteral("21")), QStringList{QStringLiteral("from 21")});
}

// The day of a stored item comes from its date as the reader stores it.
class HistoryDayTest : public HistoryQueryTest {
protected:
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
    TimeZoneScope m_zone{"Asia/Shanghai"};
};

TEST_F(HistoryDayTest, FindsTheDayInTheDateTextOrOnTheDateReadInLocalTime)
{
    ingest({
        {QStringLiteral("rfc same day"), QStringLiteral("Tue, 22 Dec 2026 08:00:00 +0800")},
        {QStringLiteral("rfc next day here"), QStringLiteral("Tue, 22 Dec 2026 20:00:00 GMT")},
        {QStringLiteral("plain text day"), QStringLiteral("2026-12-22 23:59")},
        {QStringLiteral("iso from the west"), QStringLiteral("2026-12-22T20:00:00-05:00")},
        {QStringLiteral("chinese"), QStringLiteral("2026年12月23日 10:00")},
        {QStringLiteral("unreadable"), QStringLiteral("昨天 22 Dec 2026")},
        {QStringLiteral("no date"), QString()},
    });
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from newrss where rqday is null")).toInt(), 2);
    EXPECT_EQ(found({}, {}, QDate(2026, 12, 22)),
              (QStringList{QStringLiteral("rfc same day"), QStringLiteral("plain text day"),
                           QStringLiteral("iso from the west")}));
    // The ISO date names the 22nd and falls on the 23rd here: found on both.
    EXPECT_EQ(found({}, {}, QDate(2026, 12, 23)),
              (QStringList{QStringLiteral("rfc next day here"), QStringLiteral("iso from the west"),
                           QStringLiteral("chinese")}));
    EXPECT_EQ(found({}, {}, QDate(2026, 12, 21)), QStringList());
    EXPECT_EQ(found({}, {}, QDate()), QStringList());
    EXPECT_EQ(found(QStringLiteral("RFC"), QStringLiteral("1"), QDate(2026, 12, 23)),
              QStringList{QStringLiteral("rfc next day here")});
}

TEST_F(HistoryDayTest, FindsSlashedAndDottedDatesByTheirDay)
{
    ingest({
        {QStringLiteral("slashed"), QStringLiteral("2026/12/24 08:00:00")},
        {QStringLiteral("slashed day"), QStringLiteral("2026/12/24")},
        {QStringLiteral("dotted"), QStringLiteral("2026.12.24")},
        {QStringLiteral("another day"), QStringLiteral("2026/12/25 00:00")},
    });
    EXPECT_EQ(found({}, {}, QDate(2026, 12, 24)),
              (QStringList{QStringLiteral("slashed"), QStringLiteral("slashed day"), QStringLiteral("dotted")}));
}

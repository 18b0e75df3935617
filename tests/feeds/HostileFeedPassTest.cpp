// Hostile documents in a real pass: each is read as nothing or read right,
// and the other sources of the pass are stored all the same.
#include "feeds/NewItems.h"
#include "feeds/UpdateCycle.h"
#include "support/FeedPassFixture.h"
#include "support/HostileFeeds.h"
#include "support/LoopbackHttpServer.h"
#include "support/RssBuilder.h"
#include "support/Wait.h"

#include <QSignalSpy>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

// Lets a test set up a pass in terms of source names and bodies, and read the outcome back as one
// string per listed item.
class HostileFeedPassTest : public FeedPassFixture {
protected:
    // Serves the body and enters its address as a source in the rssid table. The name comes back
    // after the @ in newRows.
    void addSource(const QString &name, const QByteArray &body, const QByteArray &contentType = "text/xml")
    {
        // The counter goes up first, so paths run /1.xml, /2.xml and so on. JSON bodies get an
        // .xml path too, so the extension is no hint of the format.
        const QString path = QStringLiteral("/%1.xml").arg(++m_sources);
        LoopbackHttpServer::Response response;
        response.body = body;
        response.headers = {{"Content-Type", contentType}};
        server.setResponse(path, response);
        db.exec(QStringLiteral("insert into rssid (bt, lj, gx, bs) values ('%1', '%2', -1, 0)")
                    .arg(name, server.url(path)));
    }

    // Title and source name of every row of NewItems.
    QStringList newRows() const
    {
        // Rows count from 1 up to and including count().
        QStringList rows;
        for (int row = 1; row <= newItems.count(); ++row)
            rows << newItems.cell(NewItems::Title, row) + QLatin1Char('@') + newItems.cell(NewItems::SourceName, row);
        return rows;
    }

private:
    int m_sources = 0;
};

} // namespace

TEST_F(HostileFeedPassTest, HostileDocumentsAreReadAsNothingOrReadRight)
{
    addSource(QStringLiteral("before"), rssDocumentOf(QStringLiteral("before"), 2));
    // Every one of these carries an item "hostile": read by mistake, the first
    // would be listed under its own source.
    addSource(QStringLiteral("deep"), deeplyNestedFeed(58000));
    addSource(QStringLiteral("attributes"), manyAttributesFeed(80000));
    addSource(QStringLiteral("bomb"), entityBombFeed());
    addSource(QStringLiteral("blanks"), blanksInDeclarationFeed(300000));
    // From here the header's charset contradicts the bytes, and the title must still come out
    // right.
    addSource(QStringLiteral("gbk-sent-as-utf8"), undeclaredGbkFeed(), "text/xml; charset=utf-8");
    addSource(QStringLiteral("utf8-sent-as-gbk"), undeclaredUtf8Feed("经济新闻"), "text/xml; charset=gbk");
    addSource(QStringLiteral("json-deep"), deeplyNestedJsonFeed(100000), "application/feed+json");
    addSource(QStringLiteral("utf16-json-sent-as-gbk"), utf16JsonFeed(), "application/json; charset=gbk");
    // An ordinary feed after the hostile ones shows that the pass went on to its end.
    addSource(QStringLiteral("after"), rssDocumentOf(QStringLiteral("after"), 2));

    // Connected before the pass starts, so the signal cannot be missed.
    QSignalSpy finished(&cycle, &UpdateCycle::passFinished);
    cycle.onTimer3();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_TRUE(finished.first().first().toBool());

    // Eight rows from six of the ten sources. The sources deep, attributes, bomb and json-deep
    // must leave no row, while blanks is valid and gives its item.
    const QStringList expected = {
        QStringLiteral("before0@before"),         QStringLiteral("before1@before"),
        QStringLiteral("hostile@blanks"),         QStringLiteral("中文新闻标题@gbk-sent-as-utf8"),
        QStringLiteral("经济新闻@utf8-sent-as-gbk"), QStringLiteral("JSON 新闻标题@utf16-json-sent-as-gbk"),
        QStringLiteral("after0@after"),
        QStringLiteral("after1@after"),
    };
    EXPECT_EQ(newRows(), expected);
    // Checks the stored table as well as the list. The inner select fixes insertion order, which
    // must match the order of the sources.
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(bt, ',') from (select bt from newrss order by rowid)"))
                  .toString(),
              QStringLiteral("before0,before1,hostile,中文新闻标题,经济新闻,JSON 新闻标题,after0,after1"));
}

#pragma once

#include "feeds/FeedReader.h"
#include "store/DatabaseView.h"
#include "support/RssBuilder.h"
#include "support/TempDatabase.h"

#include <QString>

#include <gtest/gtest.h>

namespace hyt::test {

// The item table of a fresh database, open in a view, with documents to store in it.
class ItemTableFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        items.setDatabaseName(db.path());
        items.setRecordSource(QStringLiteral("newrss"));
        ASSERT_TRUE(items.refresh());
    }

    static RssDocument parsed(const QList<TestItem> &testItems)
    {
        auto document = FeedReader::readBytes(rssDocument(testItems));
        EXPECT_TRUE(document.has_value());
        return document.value_or(RssDocument{});
    }

    QString stored(const QString &column, const QString &title)
    {
        return db.scalar(QStringLiteral("select %1 from newrss where bt = '%2'").arg(column, title)).toString();
    }

    TempDatabase db;
    DatabaseView items;
};

} // namespace hyt::test

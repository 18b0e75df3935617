#include "feeds/FeedFormats.h"

#include <QByteArrayList>

#include <algorithm>

#include <gtest/gtest.h>

namespace hyt {
namespace {

// What a format is given in the table is what every place that names formats
// says of it: a new format is asked for, found on pages and named in the
// words without another change.
TEST(FeedFormats, EveryFormatIsAskedForFoundOnPagesAndNamed)
{
    const QByteArray accept = FeedFormats::acceptHeader();
    const QByteArrayList entries = accept.split(',');
    for (const FeedFormat &format : FeedFormats::all()) {
        SCOPED_TRACE(format.name.toStdString());
        EXPECT_EQ(FeedFormats::of(format.format), &format);
        EXPECT_TRUE(format.accepts && format.parse);
        EXPECT_TRUE(FeedFormats::familyNames().split(u'/').contains(format.familyName));
        for (const FeedMediaType &type : format.mediaTypes) {
            SCOPED_TRACE(type.name.toStdString());
            const QByteArray entry = type.name.toLatin1() + (type.quality < 1 ? ";q=" + QByteArray::number(type.quality) : "");
            EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [&](const QByteArray &e) { return e.trimmed() == entry; }), 1)
                << accept.toStdString();
            EXPECT_EQ(FeedFormats::isFeedMediaType(type.name), type.namedByPages);
            EXPECT_EQ(FeedFormats::isFeedMediaType(type.name.toUpper() + QStringLiteral("; charset=utf-8")), type.namedByPages);
        }
    }
    EXPECT_EQ(FeedFormats::of(RssDocument::Format::Unknown), nullptr);
    EXPECT_FALSE(FeedFormats::isFeedMediaType(QStringLiteral("text/html")));
    // The best liked first, anything last.
    double quality = 1;
    for (const QByteArray &entry : entries) {
        const qsizetype q = entry.indexOf(";q=");
        const double next = q < 0 ? 1 : entry.mid(q + 3).toDouble();
        EXPECT_LE(next, quality) << accept.toStdString();
        quality = next;
    }
    EXPECT_EQ(entries.last().trimmed(), "*/*;q=0.5");
}

} // namespace
} // namespace hyt

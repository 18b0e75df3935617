/*
 * Checks the table of new items as its readers see it: rows are numbered from 1, row 0 stays
 * blank, and upperRow() is the last row but never below 1. Items enter only through append(),
 * which reports whether there was room, and reset() returns to the starting state.
 */
#include "feeds/NewItems.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using hyt::NewItems;

namespace {

// The link is built from the title, so a test can tell from either column which row it is looking
// at.
NewItems::Row row(const QString &title)
{
    return {title, QStringLiteral("http://x.example/") + title, QStringLiteral("d"), QStringLiteral("a"),
            QStringLiteral("7"), QStringLiteral("源")};
}

} // namespace

TEST(NewItems, StartsAndResetsToTwoEmptyRows)
{
    NewItems items;
    EXPECT_EQ(items.count(), 0);
    EXPECT_EQ(items.upperRow(), 1);
    ASSERT_TRUE(items.append(row(QStringLiteral("a"))));
    ASSERT_TRUE(items.append(row(QStringLiteral("b"))));
    EXPECT_EQ(items.upperRow(), 2);
    items.reset();
    EXPECT_EQ(items.count(), 0);
    // Count and upper row differ only when empty: 0 items still leave rows 0 and 1, both readable
    // and blank.
    EXPECT_EQ(items.upperRow(), 1);
    for (int column = 0; column < NewItems::kColumns; ++column) {
        EXPECT_TRUE(items.cell(column, 0).isEmpty());
        EXPECT_TRUE(items.cell(column, 1).isEmpty());
    }
}

TEST(NewItems, RowsOneToCountInOrderRowZeroUnused)
{
    NewItems items;
    for (const char *title : {"a", "b", "c"})
        ASSERT_TRUE(items.append(row(QString::fromLatin1(title))));
    EXPECT_EQ(items.count(), 3);
    EXPECT_EQ(items.upperRow(), 3);
    EXPECT_TRUE(items.cell(NewItems::Title, 0).isEmpty());
    EXPECT_EQ(items.cell(NewItems::Title, 1), QStringLiteral("a"));
    EXPECT_EQ(items.cell(NewItems::Link, 3), QStringLiteral("http://x.example/c"));
    EXPECT_EQ(items.cell(NewItems::SourceName, 2), QStringLiteral("源"));
    // Reading past the last row or column, or at negative indexes, gives an empty string, so
    // callers need no bounds check.
    EXPECT_TRUE(items.cell(NewItems::Title, 4).isEmpty());
    EXPECT_TRUE(items.cell(6, 1).isEmpty());
    EXPECT_TRUE(items.cell(-1, -1).isEmpty());
}

TEST(NewItems, StopsGrowingAtTheSixteenBitBound)
{
    NewItems items;
    for (int i = 0; i < NewItems::kMaxCount; ++i)
        ASSERT_TRUE(items.append(row(QString::number(i))));
    EXPECT_FALSE(items.append(row(QStringLiteral("one too many"))));
    EXPECT_EQ(items.count(), NewItems::kMaxCount);
    // The item appended with i = 32766 sits in row 32767, the largest signed 16-bit number; the
    // refused one has not displaced it.
    EXPECT_EQ(items.upperRow(), 32767);
    EXPECT_EQ(items.cell(NewItems::Title, 32767), QStringLiteral("32766"));
}

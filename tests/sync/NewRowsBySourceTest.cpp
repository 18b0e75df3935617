/*
 * Checks the order in which rows are handed out after pages have come in newest first. Each row
 * carries just a title and a source id; the pages go in through addPage(), and next() is then
 * called until it gives null, so the list of titles shows the whole order.
 */
#include "sync/NewRowsBySource.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace hyt {
namespace {

NewItems::Row row(const QString &title, const QString &sourceId)
{
    return {title, QString(), QString(), QString(), sourceId, QString()};
}

// Takes rows until next() gives null, so nothing is left in the queue for a later check.
QStringList handedOut(NewRowsBySource &rows)
{
    QStringList titles;
    while (const NewItems::Row *next = rows.next())
        titles << (*next)[NewItems::Title];
    return titles;
}

TEST(NewRowsBySourceTest, RowsComeSourceBySourceInTheOrderEachSourcesOldestFirst)
{
    NewRowsBySource rows;
    rows.setOrder({{QStringLiteral("a"), 0}, {QStringLiteral("b"), 1}});
    // Newest page first, each page oldest first; "x" is outside the order.
    rows.addPage({row(QStringLiteral("b3"), QStringLiteral("b")), row(QStringLiteral("a3"), QStringLiteral("a")),
                  row(QStringLiteral("x2"), QStringLiteral("x")), row(QStringLiteral("a4"), QStringLiteral("a"))});
    // An empty page between two full ones must not disturb the order.
    rows.addPage({});
    rows.addPage({row(QStringLiteral("a1"), QStringLiteral("a")), row(QStringLiteral("x1"), QStringLiteral("x")),
                  row(QStringLiteral("b1"), QStringLiteral("b")), row(QStringLiteral("a2"), QStringLiteral("a")),
                  row(QStringLiteral("b2"), QStringLiteral("b"))});

    // The page added last goes first and each page is read front to back: a1 and a2 of the later
    // page come before a3 and a4 of the earlier one. Source x has no place in the order and
    // follows b.
    EXPECT_EQ(handedOut(rows), (QStringList{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("a4"),
                                            QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3"), QStringLiteral("x1"),
                                            QStringLiteral("x2")}));
    EXPECT_EQ(rows.next(), nullptr);
}

TEST(NewRowsBySourceTest, NoRowsOrNoOrderHandOutWhatCame)
{
    NewRowsBySource empty;
    EXPECT_EQ(empty.next(), nullptr);
    NewRowsBySource unordered;
    // Without an order the sources are not grouped: the page added last simply goes out first, so
    // 1 comes before 2.
    unordered.addPage({row(QStringLiteral("2"), QStringLiteral("a"))});
    unordered.addPage({row(QStringLiteral("1"), QStringLiteral("b"))});
    EXPECT_EQ(handedOut(unordered), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

} // namespace
} // namespace hyt

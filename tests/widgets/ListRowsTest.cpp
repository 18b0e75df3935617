/*
 * Checks that rows are added to a tree list in slices: some during the call, the rest in later
 * turns of the event loop. Rows come from a maker called with an index, and its counter tells how
 * many were really made. Later appends must queue behind waiting rows, and clearing must drop
 * those.
 */
#include "widgets/ListRows.h"

#include "support/Wait.h"

#include <QStringList>
#include <QTreeWidget>

#include <gtest/gtest.h>

using hyt::ListRows;

namespace {

QStringList texts(const QTreeWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        out << list.topLevelItem(i)->text(0);
    return out;
}

// Indexes start at 0 for each append. The counter is held by pointer, so it must outlive any rows
// still waiting; null means no counting.
ListRows::RowMaker named(const QString &prefix, int *made = nullptr)
{
    return [prefix, made](int index) {
        if (made)
            ++*made;
        return new QTreeWidgetItem(QStringList{prefix + QString::number(index)});
    };
}

TEST(ListRowsTest, MadeRowsAreMadeASliceATurnAndKeepTheirPlaceBeforeLaterRows)
{
    const int count = ListRows::kAddedPerTurn + 5;
    QTreeWidget list;
    int made = 0;
    ListRows::append(&list, count, named(QStringLiteral("a"), &made));
    EXPECT_EQ(made, ListRows::kAddedAtOnce);
    EXPECT_EQ(list.topLevelItemCount(), ListRows::kAddedAtOnce);
    // Appended while the made ones still wait: after them, whichever way they come.
    ListRows::append(&list, 2, named(QStringLiteral("b")));
    ListRows::append(&list, {new QTreeWidgetItem(QStringList{QStringLiteral("c")})});
    // The three extra rows are b0, b1 and c.
    ASSERT_TRUE(hyt::test::waitUntil([&] { return list.topLevelItemCount() == count + 3; }));
    const QStringList shown = texts(list);
    EXPECT_EQ(shown[count - 1], QStringLiteral("a%1").arg(count - 1));
    EXPECT_EQ(shown.mid(count), (QStringList{QStringLiteral("b0"), QStringLiteral("b1"), QStringLiteral("c")}));
}

TEST(ListRowsTest, ClearingDropsTheRowsNotMadeYet)
{
    QTreeWidget list;
    int made = 0;
    // Three turns' worth, so rows are surely still waiting when the list is cleared.
    ListRows::append(&list, 3 * ListRows::kAddedPerTurn, named(QStringLiteral("a"), &made));
    ListRows::clear(&list);
    EXPECT_EQ(list.topLevelItemCount(), 0);
    ListRows::append(&list, 1, named(QStringLiteral("b")));
    ASSERT_TRUE(hyt::test::waitUntil([&] { return list.topLevelItemCount() == 1; }));
    // The condition never holds, so this just lets 50 ms pass in which dropped rows could wrongly
    // turn up; the result is ignored on purpose.
    hyt::test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(texts(list), QStringList{QStringLiteral("b0")});
    // The maker was not called again after the clear.
    EXPECT_EQ(made, ListRows::kAddedAtOnce);
}

} // namespace

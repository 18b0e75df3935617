/*
 * Checks the dialog that lets the user pick one of several feeds found on a page. choose() blocks
 * in its own event loop, so whenShown() queues the user's action beforehand and the loop runs it
 * on the open dialog. The result is the index of the feed, or nullopt.
 */
#include "sources/FeedChoiceDialog.h"

#include "support/QtPrinters.h"
#include "support/SkinProbe.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace hyt;

namespace {

// The titles cover plain text, text that looks like markup and no title; rows must show them
// unchanged.
const QList<FeedLink> kFeeds{
    {QStringLiteral("http://127.0.0.1:9/atom.xml"), QStringLiteral("Atom 全文")},
    {QStringLiteral("http://127.0.0.1:9/rss.xml"), QStringLiteral("<b>要闻</b>")},
    {QStringLiteral("https://127.0.0.1:9/c.xml"), QString()},
};

// Runs `act` on the dialog once it is up, from inside its own loop.
void whenShown(std::function<void(FeedChoiceDialog &)> act)
{
    // act is copied into the timer's call because whenShown() has returned by the time it runs.
    // The assertion leaves only this lambda, so a missing dialog skips act.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<FeedChoiceDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

QTreeWidget *listOf(QWidget &dialog)
{
    return dialog.findChild<QTreeWidget *>(QStringLiteral("ListFeeds"));
}

void press(QWidget &dialog, const char *button)
{
    dialog.findChild<QPushButton *>(QLatin1String(button))->click();
}

} // namespace

TEST(FeedChoiceDialog, ListsThePagesFeedsSkinnedWithTheFirstSelected)
{
    FeedChoiceDialog dialog(kFeeds);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择RSS源"));
    QTreeWidget *list = listOf(dialog);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->topLevelItem(i)->text(0), kFeeds.at(i).title);
        EXPECT_EQ(list->topLevelItem(i)->text(1), kFeeds.at(i).address);
    }
    EXPECT_EQ(dialog.selected(), 0);
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("OKButton"))->text(), QStringLiteral("确定"));
    EXPECT_EQ(dialog.findChild<QPushButton *>(QStringLiteral("CancelButton"))->text(), QStringLiteral("取消"));
    dialog.show();
    EXPECT_TRUE(buttonsSkinned(&dialog));
}

TEST(FeedChoiceDialog, GivesTheFeedPickedOrNoneWhenCancelled)
{
    QWidget parent;
    parent.show();
    whenShown([](FeedChoiceDialog &dialog) {
        listOf(dialog)->setCurrentItem(listOf(dialog)->topLevelItem(2));
        press(dialog, "OKButton");
    });
    EXPECT_EQ(FeedChoiceDialog::choose(&parent, kFeeds), 2);

    whenShown([](FeedChoiceDialog &dialog) { press(dialog, "OKButton"); });
    EXPECT_EQ(FeedChoiceDialog::choose(&parent, kFeeds), 0);

    whenShown([](FeedChoiceDialog &dialog) {
        listOf(dialog)->setCurrentItem(listOf(dialog)->topLevelItem(1));
        // A row is selected here, yet cancelling must give no index.
        press(dialog, "CancelButton");
    });
    EXPECT_EQ(FeedChoiceDialog::choose(&parent, kFeeds), std::nullopt);

    // The parent going while the dialog waits.
    auto *going = new QWidget;
    going->show();
    const QPointer<QWidget> watch = going;
    // Deleting the parent from inside the dialog's loop must end choose() with no answer. The
    // QPointer turns null by itself, which proves that the parent really went during the call.
    whenShown([going](FeedChoiceDialog &) { delete going; });
    EXPECT_EQ(FeedChoiceDialog::choose(going, kFeeds), std::nullopt);
    EXPECT_TRUE(watch.isNull());
    // Each dialog went with its answer.
    EXPECT_TRUE(parent.findChildren<FeedChoiceDialog *>().isEmpty());
}

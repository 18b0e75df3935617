/*
 * Drives a TextBrowserPane and watches what it lets out: its navigationError signal, its busy flag
 * and the callback that receives clicked links. An http address makes the pane busy and is
 * reported as an error only after navigate() has returned, so the tests wait for the signal
 * instead of reading the count at once. The last test puts BannerFallback on the same pane and
 * follows the chain from the failed load through the written page to a click on one of its links.
 */
#include "platform/TextBrowserPane.h"
#include "promotions/BannerFallback.h"
#include "support/Wait.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace hyt {
namespace {

using test::waitUntil;

struct TextBrowserPaneTest : ::testing::Test {
    QList<QUrl> opened;
    // The callback writes to opened, which is declared before the pane so that it is built first
    // and outlives it.
    TextBrowserPane pane{[this](const QUrl &url) { opened << url; }};
    QSignalSpy errors{&pane, &BrowserPane::navigationError};

    QTextBrowser *view() { return static_cast<QTextBrowser *>(pane.widget()); }

    // A real click on the first character of `text` in the shown page.
    void clickOn(const QString &text)
    {
        // Size and visibility give the document a layout; the click needs real coordinates from
        // it.
        view()->resize(800, 120);
        view()->show();
        const QTextCursor found = view()->document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor at(view()->document());
        // A match starting at 10 puts the cursor at 11, the right edge of the first character.
        // cursorRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the view.
        at.setPosition(found.selectionStart() + 1);
        const QPoint point = view()->cursorRect(at).center();
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, point);
    }
};

TEST_F(TextBrowserPaneTest, AWebAddressFailsOnceAfterTheCallAndAboutBlankNever)
{
    const QUrl banner(QStringLiteral("http://127.0.0.1:9/banner.html"));
    pane.navigate(banner);
    EXPECT_TRUE(pane.isBusy());
    EXPECT_EQ(errors.count(), 0) << "told only after the caller's own steps";
    ASSERT_TRUE(waitUntil([&] { return errors.count() == 1; }));
    EXPECT_EQ(errors.at(0).at(0).toUrl(), banner);
    EXPECT_FALSE(pane.isBusy());

    pane.navigate(QUrl(QStringLiteral("about:blank")));
    EXPECT_FALSE(pane.isBusy());
    // A second failing load is the signal that the blank one told nothing.
    pane.navigate(banner);
    ASSERT_TRUE(waitUntil([&] { return errors.count() == 2; }));
}

TEST_F(TextBrowserPaneTest, AWrittenPageSupersedesTheFailureStillToBeTold)
{
    pane.navigate(QUrl(QStringLiteral("http://127.0.0.1:9/old")));
    pane.writeDocument(QStringLiteral("<p>own page</p>"));
    EXPECT_FALSE(pane.isBusy());
    pane.navigate(QUrl(QStringLiteral("http://127.0.0.1:9/new")));
    // Waiting for at least one and then asserting exactly one also catches the old failure
    // arriving together with the new one.
    ASSERT_TRUE(waitUntil([&] { return errors.count() >= 1; }));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toUrl(), QUrl(QStringLiteral("http://127.0.0.1:9/new")));
}

TEST_F(TextBrowserPaneTest, TheBannerThatCannotLoadBecomesTheProgramsPageWhoseLinksOpenOutside)
{
    const QStringList links{QStringLiteral("https://shop.example/first"), QStringLiteral("https://shop.example/second")};
    BannerFallback fallback(pane, links);
    pane.navigate(QUrl(QStringLiteral("http://127.0.0.1:9/banner.html")));
    ASSERT_TRUE(waitUntil([&] { return view()->toPlainText().contains(QStringLiteral("淘宝特卖")); }));

    const QString shown = view()->toPlainText();
    for (const char16_t *caption : {u"商城导航", u"秒杀立减", u"限时抢购"})
        EXPECT_TRUE(shown.contains(QString::fromUtf16(caption))) << shown.toStdString();
    // The page's script and styles are no text of it.
    EXPECT_FALSE(shown.contains(QStringLiteral("oncontextmenu")));
    EXPECT_FALSE(shown.contains(QStringLiteral("text-decoration")));

    clickOn(QStringLiteral("淘宝特卖"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(links.first()));
    EXPECT_TRUE(view()->toPlainText().contains(QStringLiteral("淘宝特卖"))) << "the pane keeps its page";
    // Still the banner's own failure: neither the fallback page nor the click on its link added
    // another.
    EXPECT_EQ(errors.count(), 1);
}

} // namespace
} // namespace hyt

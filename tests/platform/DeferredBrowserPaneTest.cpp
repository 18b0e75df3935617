/*
 * Checks a browser pane that puts off building the real one until it is first shown. Requests made
 * before that are held back and replayed in order on the fake that the factory returns. From then
 * on the test follows size changes and a failed load through the pane to the banner fallback
 * attached to it.
 */
#include "platform/DeferredBrowserPane.h"
#include "promotions/BannerFallback.h"
#include "support/FakeBrowserPane.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace hyt {
namespace {

using test::waitUntil;

// Nothing is made before the window shows the pane; then the pane shows what
// it was asked meanwhile, in order, fills its place at every size, and its
// failures reach the banner's fallback.
TEST(DeferredBrowserPaneTest, IsMadeWhenFirstShownAndShowsWhatItWasAskedMeanwhile)
{
    int made = 0;
    test::FakeBrowserPane *fake = nullptr;
    DeferredBrowserPane pane([&]() -> std::unique_ptr<BrowserPane> {
        ++made;
        auto real = std::make_unique<test::FakeBrowserPane>();
        // The pane takes ownership; the test keeps only this raw pointer to look inside, valid as
        // long as the pane lives.
        fake = real.get();
        return real;
    });
    BannerFallback fallback(pane, {QStringLiteral("https://example.com/a")});
    const QUrl blank(QStringLiteral("about:blank"));
    const QUrl banner(QStringLiteral("https://example.com/banner.html"));
    pane.navigate(blank);
    pane.setSilent(true);
    pane.navigate(banner);

    QWidget window;
    window.resize(400, 300);
    pane.widget()->setParent(&window);
    pane.widget()->setGeometry(0, 200, 400, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(made, 0) << "made before it was shown";
    // Requests are still waiting, so the pane already counts as busy.
    EXPECT_TRUE(pane.isBusy());

    window.show();
    ASSERT_EQ(made, 1);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->navigations, (QList<QUrl>{blank, banner}));
    EXPECT_TRUE(fake->silent);
    EXPECT_EQ(fake->widget()->parentWidget(), pane.widget());
    EXPECT_EQ(fake->widget()->geometry(), QRect(0, 0, 400, 100));
    EXPECT_TRUE(fake->widget()->isVisible());

    pane.widget()->resize(800, 120);
    // Two sizes in a row: the last one, 600 by 110, must win.
    pane.widget()->resize(600, 110);
    EXPECT_TRUE(waitUntil([&] { return fake->widget()->geometry() == QRect(0, 0, 600, 110); }))
        << "the pane does not fill its place";

    fake->fail(banner);
    EXPECT_TRUE(waitUntil([&] { return fake->documents.size() == 1; })) << "the failure did not reach the fallback";
    EXPECT_EQ(fake->navigations.last(), blank);

    // Hiding and showing again must reuse the pane already made.
    window.hide();
    window.show();
    EXPECT_EQ(made, 1);
}

} // namespace
} // namespace hyt

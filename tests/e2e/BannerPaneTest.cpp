/*
 * Tests the web pane with a real web engine: the page written after a failed load, and where
 * clicked links go. The pane gets a callback that collects addresses in opened, in place of a
 * browser. Links point to a loopback server that counts requests, so a count of zero proves that
 * the pane loaded none of them. The tests wait for the page through evaluate() and then send mouse
 * clicks to positions the page itself reports.
 */
#include "platform/WebEnginePane.h"
#include "promotions/BannerFallback.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <QSignalSpy>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

// Runs a script in the page and waits for its answer.
QVariant evaluate(QWebEngineView *view, const QString &script)
{
    // The optional tells "no answer yet" from an answer that is itself an empty value, such as
    // undefined.
    std::optional<QVariant> answer;
    view->page()->runJavaScript(script, [&](const QVariant &value) { answer = value; });
    waitUntil([&] { return answer.has_value(); }, 20s);
    // After 20 seconds without an answer the result is an invalid QVariant, which reads as 0, an
    // empty string or an empty list.
    return answer.value_or(QVariant());
}

class BannerPaneTest : public ::testing::Test {
protected:
    BannerPaneTest()
    {
        // Each link gets an address of its own, so a mix-up in order would show when they are
        // compared.
        for (int i = 0; i < 24; ++i)
            links << server.url(QStringLiteral("/link/%1").arg(i));
        view()->resize(859, 97);
        view()->show();
    }

    // The cast is unchecked and relies on the pane's widget being a QWebEngineView.
    QWebEngineView *view() { return static_cast<QWebEngineView *>(pane.widget()); }

    // Fails the pane on a refused port and waits for the written page.
    void showFallback()
    {
        pane.navigate(QUrl(QStringLiteral("http://127.0.0.1:1/")));
        // Asks again until all 24 links are there. A fallback must have been created before this
        // call, as it is what writes the page when the load fails.
        ASSERT_TRUE(waitUntil([&] { return evaluate(view(), QStringLiteral("document.links.length")).toInt() == 24; }, 60s))
            << "the written page did not appear";
        // The links can be present before the load has ended, and tests should not click or count
        // errors while it is under way.
        ASSERT_TRUE(waitUntil([&] { return !pane.isBusy(); }, 20s));
    }

    // The centre of a link in the view, from the page's own layout.
    QPoint centreOfLink(int index)
    {
        // The box is relative to the visible part of the page, which matches widget coordinates
        // while the page is not zoomed. A link at left 10 with width 60 gives x = 40.
        const QVariantList box = evaluate(view(), QStringLiteral("(function(){var r=document.links[%1].getBoundingClientRect();"
                                                                 "return [r.left+r.width/2, r.top+r.height/2];})()")
                                                      .arg(index))
                                     .toList();
        return box.size() == 2 ? QPoint(int(box[0].toDouble()), int(box[1].toDouble())) : QPoint();
    }

    LoopbackHttpServer server;
    QStringList links;
    QList<QUrl> opened;
    // Declared after opened, because its callback writes there: members are built in this order
    // and destroyed in reverse, so the list outlives the pane.
    WebEnginePane pane{[this](const QUrl &url) { opened << url; }};
};

TEST_F(BannerPaneTest, AFailedLoadShowsTheWrittenPageOnce)
{
    BannerFallback fallback(pane, links);
    // Created before the failure, so that it also counts the first error.
    QSignalSpy errors(&pane, &BrowserPane::navigationError);
    ASSERT_NO_FATAL_FAILURE(showFallback());

    const QStringList hrefs =
        evaluate(view(), QStringLiteral("Array.prototype.map.call(document.links, function(a){return a.href;})")).toStringList();
    // Compares the whole list, which covers number, order and addresses at once.
    EXPECT_EQ(hrefs, links);
    const QStringList captions =
        evaluate(view(), QStringLiteral("Array.prototype.map.call(document.links, function(a){return a.textContent;})"))
            .toStringList();
    ASSERT_EQ(captions.size(), 24);
    EXPECT_EQ(captions.first(), QStringLiteral("淘宝特卖"));
    EXPECT_EQ(captions.last(), QStringLiteral("限时抢购"));
    EXPECT_EQ(evaluate(view(), QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
              QStringLiteral("rgb(236, 233, 216)"));
    EXPECT_EQ(evaluate(view(), QStringLiteral("getComputedStyle(document.body).overflow")).toString(),
              QStringLiteral("hidden"));
    // innerWidth includes a vertical scroll bar and clientWidth does not, so the difference is the
    // width of the bar.
    EXPECT_EQ(evaluate(view(), QStringLiteral("window.innerWidth - document.documentElement.clientWidth")).toInt(), 0)
        << "a vertical scroll bar is shown";

    // Writing the page is no failure of its own.
    evaluate(view(), QStringLiteral("1"));
    // The script call above ran the event loop until the page answered, giving a second error the
    // chance to arrive. The one error is the refused address.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(server.totalRequests(), 0);
}

TEST_F(BannerPaneTest, LinksOfTheWrittenPageOpenInTheBrowserOnly)
{
    BannerFallback fallback(pane, links);
    ASSERT_NO_FATAL_FAILURE(showFallback());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view()));
    // The engine draws in a child widget that takes the input; clicks sent to the view itself
    // would not reach the page.
    QWidget *surface = view()->focusProxy();
    ASSERT_NE(surface, nullptr);

    const QPoint first = centreOfLink(0);
    QTest::mouseClick(surface, Qt::LeftButton, {}, first);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, 20s)) << "a new-window link did not reach the browser";
    EXPECT_EQ(opened, QList<QUrl>{QUrl(links[0])});

    // A link without a target leaves the pane where it is, too.
    evaluate(view(), QStringLiteral("document.links[5].removeAttribute('target')"));
    // evaluate() returned after the script had run, so the target is already gone when this click
    // arrives.
    QTest::mouseClick(surface, Qt::LeftButton, {}, centreOfLink(5));
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }, 20s)) << "a plain link did not reach the browser";
    EXPECT_EQ(opened[1], QUrl(links[5]));
    // All 24 links are still there, so the click did not replace the written page.
    EXPECT_EQ(evaluate(view(), QStringLiteral("document.links.length")).toInt(), 24);

    EXPECT_EQ(server.totalRequests(), 0) << "the program itself loaded a link";
}

TEST_F(BannerPaneTest, LinksOfTheMakersPageOpenInTheBrowserAndThePaneStays)
{
    LoopbackHttpServer::Response page;
    // With no margin and three blocks of 30 pixels, the links are centred at 15, 45 and 75. All
    // fit in the pane's height of 97, so each can be clicked without scrolling.
    page.body = "<html><body style='margin:0'>"
                "<a id='plain' href='/elsewhere/plain' style='display:block;height:30px'>plain</a>"
                "<a id='blank' href='/elsewhere/blank' target='_blank' style='display:block;height:30px'>blank</a>"
                "<a id='top' href='/elsewhere/top' target='_top' style='display:block;height:30px'>top</a>"
                "</body></html>";
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    server.setResponse(QStringLiteral("/banner.html"), page);
    const QUrl banner(server.url(QStringLiteral("/banner.html")));
    pane.navigate(banner);
    ASSERT_TRUE(waitUntil([&] { return evaluate(view(), QStringLiteral("document.links.length")).toInt() == 3; }, 60s));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view()));
    QWidget *surface = view()->focusProxy();
    ASSERT_NE(surface, nullptr);

    // A link for this window starts a load in the pane, let through or not; once
    // that load has ended, the pane is where the link left it.
    QList<QUrl> ended;
    // Any status but the start counts as an end, including a stopped or failed load, since a load
    // that is turned away does not succeed.
    QObject::connect(view()->page(), &QWebEnginePage::loadingChanged, view(), [&](const QWebEngineLoadingInfo &info) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            ended << info.url();
    });
    const struct {
        const char *name;
        bool forThisWindow;
    } clicked[] = {{"plain", true}, {"blank", false}, {"top", true}};
    // The index serves three purposes: the link's place in the page, the entry in opened and, plus
    // one, the number of addresses expected after the click.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(clicked[i].name);
        const QUrl link(server.url(QStringLiteral("/elsewhere/%1").arg(QLatin1String(clicked[i].name))));
        QTest::mouseClick(surface, Qt::LeftButton, {}, centreOfLink(i));
        ASSERT_TRUE(waitUntil([&] { return opened.size() == i + 1; }, 20s)) << "the link did not reach the browser";
        EXPECT_EQ(opened[i], link);
        if (clicked[i].forThisWindow) {
            // Without this wait the address below could be read before the load had any effect.
            // The "blank" link is left out because it asks for a new window and starts no load
            // here.
            ASSERT_TRUE(waitUntil([&] { return ended.contains(link); }, 20s)) << "the pane's load of the link never ended";
        }
        EXPECT_EQ(view()->url(), banner);
    }
    EXPECT_EQ(evaluate(view(), QStringLiteral("document.links.length")).toInt(), 3);
    // The browser callback got all three addresses, yet the server was not asked for one of them.
    EXPECT_EQ(server.requestCount(QStringLiteral("/elsewhere/plain")) + server.requestCount(QStringLiteral("/elsewhere/blank"))
                  + server.requestCount(QStringLiteral("/elsewhere/top")),
              0)
        << "the pane itself loaded a link";
}

} // namespace
} // namespace hyt::test

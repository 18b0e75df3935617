/*
 * Runs the browser pane over the real WebBrowser control and looks at it from outside, through
 * Windows, ATL and COM calls, as well as through the pane's own answers. pagesCanBeShown() decides
 * in each test which pane is made and what is expected of it. The helpers form a chain: from the
 * pane's widget to the AtlAxWin window in it, from there to the control, and on to the text of its
 * document. Addresses a pane hands to the outside collect in opened.
 */
#include "platform/DeferredBrowserPane.h"
#include "platform/DesktopBrowserPane.h"
#include "platform/WebBrowserControlPane.h"
#include "promotions/BannerFallback.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/Wait.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTextBrowser>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include <windows.h>

#include <exdisp.h>
#include <mshtml.h>
#include <wrl/client.h>

// The pane over the system's WebBrowser control, on Qt's windows platform.
// Where the system can show no page in it (Wine without its web engine) the
// pane refuses to be made and the desktop's pane falls back to the program's
// own pages: there the fallback is asserted instead, the hosting and the
// teardown on a control hosted without pages, and each test says which case
// it ran.

namespace hyt {
namespace {

using Microsoft::WRL::ComPtr;
using test::waitUntil;

const QStringList bannerLinks{QStringLiteral("https://shop.example/first"), QStringLiteral("https://shop.example/second")};

// Asked of the system itself, not of the pane: can it make an HTML document?
bool systemShowsPages()
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool shows = false;
    {
        // The inner block releases the document before CoUninitialize, after which no COM object
        // of this thread may be touched.
        ComPtr<IUnknown> document;
        shows = SUCCEEDED(CoCreateInstance(__uuidof(HTMLDocument), nullptr, CLSCTX_INPROC_SERVER,
                                           IID_PPV_ARGS(document.GetAddressOf())));
    }
    // S_FALSE, the answer for a thread already initialised in the same way, is a success too and
    // needs its own CoUninitialize. A failed call must not be paired with one.
    if (SUCCEEDED(com))
        CoUninitialize();
    return shows;
}

// The system is asked once; the static keeps the answer, so all tests of a run take the same side.
bool pagesCanBeShown()
{
    static const bool shown = systemShowsPages();
    return shown;
}

// The property also goes into gtest's XML report. A second call in the same test would replace the
// first text there.
void sayCase(const char *what)
{
    const std::string text = pagesCanBeShown() ? std::string("the WebBrowser control, MSHTML present: ") + what
                                           : std::string("no MSHTML here (Wine without its web engine): ") + what;
    std::cout << "[   CASE   ] " << text << std::endl;
    ::testing::Test::RecordProperty("case", text);
}

// Looks at direct children only, as FindWindowExW goes no deeper. winId() makes the widget's
// native window if it has none yet. The result is null when there is no control window.
HWND controlWindowIn(QWidget *host)
{
    return FindWindowExW(reinterpret_cast<HWND>(host->winId()), nullptr, L"AtlAxWin", nullptr);
}

// The control the ATL host holds in that window.
ComPtr<IWebBrowser2> controlIn(HWND window)
{
    using GetControl = HRESULT(WINAPI *)(HWND, IUnknown **);
    // GetModuleHandleW finds the library only if it is already loaded and takes no reference to
    // it. Without it there is no host to ask, and the result is null.
    const HMODULE atl = GetModuleHandleW(L"atl.dll");
    const auto get = atl ? reinterpret_cast<GetControl>(reinterpret_cast<void (*)()>(GetProcAddress(atl, "AtlAxGetControl")))
                         : nullptr;
    ComPtr<IUnknown> control;
    ComPtr<IWebBrowser2> browser;
    if (get && SUCCEEDED(get(window, control.GetAddressOf())) && control)
        control.As(&browser);
    return browser;
}

// Gives an empty string while any link of the chain is missing (control, document, body or text),
// so it can be polled during a load.
QString bodyText(IWebBrowser2 *browser)
{
    ComPtr<IDispatch> dispatch;
    ComPtr<IHTMLDocument2> document;
    ComPtr<IHTMLElement> body;
    BSTR text = nullptr;
    // A getter can report success and still leave a null pointer, for instance before a page is
    // there, so the pointers are checked as well as the codes.
    if (!browser || FAILED(browser->get_Document(dispatch.GetAddressOf())) || !dispatch || FAILED(dispatch.As(&document))
        || FAILED(document->get_body(body.GetAddressOf())) || !body || FAILED(body->get_innerText(&text)) || !text)
        return {};
    // The string is copied before it is freed: a BSTR returned by a getter belongs to the caller.
    const QString result = QString::fromWCharArray(text, int(SysStringLen(text)));
    SysFreeString(text);
    return result;
}

// The references others hold to it, with ours not counted.
ULONG othersHolding(IUnknown *object)
{
    // Release returns the count that is left. With three references in all, AddRef makes four,
    // Release returns three, and less the caller's one that leaves two. The caller must hold
    // exactly one.
    object->AddRef();
    return object->Release() - 1;
}

BOOL CALLBACK countControlWindow(HWND window, LPARAM found)
{
    // A longer class name is cut to 31 characters and still cannot equal the eight of AtlAxWin.
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (std::wstring(name) == L"AtlAxWin")
        ++*reinterpret_cast<int *>(found);
    return TRUE;
}

// EnumChildWindows passes the descendants of top but not top itself, which is why that is counted
// separately.
BOOL CALLBACK countControlWindowsIn(HWND top, LPARAM found)
{
    countControlWindow(top, found);
    EnumChildWindows(top, countControlWindow, found);
    return TRUE;
}

int controlWindowsOfThisThread()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), countControlWindowsIn, reinterpret_cast<LPARAM>(&count));
    return count;
}

// An address on this machine where nothing listens.
QUrl refusedAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // Read before close(), after which serverPort() gives 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/banner.html").arg(port));
}

// The panes' callbacks write to opened through this. Panes are locals of the test bodies, so they
// are gone before the fixture's members are.
struct WebBrowserControlPaneTest : ::testing::Test {
    QList<QUrl> opened;
    QWidget window;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("windows")) << "runs on Qt's windows platform";
        window.resize(480, 320);
    }

    std::unique_ptr<WebBrowserControlPane> makeControl()
    {
        return WebBrowserControlPane::create([this](const QUrl &url) { opened << url; });
    }

    std::unique_ptr<WebBrowserControlPane> hostControlOnly()
    {
        return WebBrowserControlPane::hostOnly([this](const QUrl &url) { opened << url; });
    }

    // The widget gets its parent before the window is shown, so that one show() brings up both.
    void place(BrowserPane &pane)
    {
        pane.widget()->setParent(&window);
        pane.widget()->setGeometry(window.rect());
        window.show();
    }
};

TEST_F(WebBrowserControlPaneTest, HostsTheControlInItsWidget)
{
    sayCase(pagesCanBeShown() ? "the pane hosts the control" : "the control is hosted where it shows no page");
    auto pane = pagesCanBeShown() ? makeControl() : hostControlOnly();
    ASSERT_NE(pane, nullptr) << "the control cannot be hosted";
    ASSERT_NE(pane->widget(), nullptr);
    EXPECT_EQ(pane->widget()->objectName(), QStringLiteral("WebBrowser1"));
    place(*pane);
    const HWND control = controlWindowIn(pane->widget());
    ASSERT_NE(control, nullptr) << "no AtlAxWin window in the pane's widget";
    EXPECT_NE(controlIn(control), nullptr) << "the host holds no WebBrowser control";
}

TEST_F(WebBrowserControlPaneTest, IsRefusedWhereItCanShowNoPageAndTheTextViewStandsIn)
{
    if (pagesCanBeShown()) {
        sayCase("the pane is made where pages can be shown");
        EXPECT_NE(makeControl(), nullptr);
        return;
    }
    sayCase("the pane is refused and leaves nothing behind; the desktop's pane is the text view");
    // The fixture's own window is among these, so the number has to stay the same rather than be
    // zero.
    const int widgetsBefore = QApplication::allWidgets().size();
    EXPECT_EQ(makeControl(), nullptr);
    EXPECT_EQ(controlWindowsOfThisThread(), 0);
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore) << "a refused pane left a widget";

    const auto desktop = DesktopBrowserPane::make([this](const QUrl &url) { opened << url; });
    place(*desktop);
    auto *deferred = qobject_cast<DeferredBrowserPane *>(desktop.get());
    ASSERT_NE(deferred, nullptr);
    // Asked without a wait: once the window is shown, the inner pane must exist.
    ASSERT_NE(deferred->made(), nullptr);
    EXPECT_NE(qobject_cast<QTextBrowser *>(deferred->made()->widget()), nullptr);
}

TEST_F(WebBrowserControlPaneTest, LoadsALoopbackPageWithoutAnError)
{
    if (!pagesCanBeShown()) {
        sayCase("no page loads in the control here; the fallback is asserted instead");
        GTEST_SKIP() << "no MSHTML here: nothing can show a web page";
    }
    sayCase("a page from 127.0.0.1 loads in the control");
    test::LoopbackHttpServer server;
    test::LoopbackHttpServer::Response page;
    page.body = QStringLiteral("<html><body><p>鸿阅台测试页</p></body></html>").toUtf8();
    // The charset tells the control how to read the UTF-8 body; the text check at the end depends
    // on it.
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    server.setResponse(QStringLiteral("/page.html"), page);

    auto pane = makeControl();
    ASSERT_NE(pane, nullptr);
    QSignalSpy errors(pane.get(), &BrowserPane::navigationError);
    place(*pane);
    pane->navigate(QUrl(server.url(QStringLiteral("/page.html"))));
    // Must hold as soon as navigate() returns, or the wait below would end before the load had
    // begun.
    EXPECT_TRUE(pane->isBusy());
    ASSERT_TRUE(waitUntil([&] { return !pane->isBusy(); }, std::chrono::seconds(30)));
    EXPECT_EQ(server.requestCount(QStringLiteral("/page.html")), 1);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_TRUE(bodyText(controlIn(controlWindowIn(pane->widget())).Get()).contains(QStringLiteral("鸿阅台测试页")));
    EXPECT_TRUE(opened.isEmpty()) << "the pane's own load went to the browser";
}

TEST_F(WebBrowserControlPaneTest, ALoadThatFailsFallsBackToTheProgramsOwnPageOfLinks)
{
    const QUrl banner = refusedAddress();
    std::unique_ptr<BrowserPane> pane;
    if (pagesCanBeShown()) {
        sayCase("the control's failed load is replaced by the page of links written into it");
        pane = makeControl();
        ASSERT_NE(pane, nullptr);
    } else {
        sayCase("the desktop's pane, the text view, shows the page of links");
        pane = DesktopBrowserPane::make([this](const QUrl &url) { opened << url; });
    }
    QSignalSpy errors(pane.get(), &BrowserPane::navigationError);
    // Made before navigate(), so it is there when the load fails, and declared after the pane it
    // refers to, so it goes first.
    BannerFallback fallback(*pane, bannerLinks);
    place(*pane);
    pane->navigate(banner);

    // Looks everything up anew on each call, because the document or the inner pane may not be
    // there at the first polls.
    const auto shown = [&]() -> QString {
        if (pagesCanBeShown())
            return bodyText(controlIn(controlWindowIn(pane->widget())).Get());
        auto *made = static_cast<DeferredBrowserPane &>(*pane).made();
        auto *view = made ? qobject_cast<QTextBrowser *>(made->widget()) : nullptr;
        return view ? view->toPlainText() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return shown().contains(QStringLiteral("淘宝特卖")) && !pane->isBusy(); },
                          std::chrono::seconds(30)))
        << shown().toStdString();
    for (const char16_t *caption : {u"商城导航", u"秒杀立减", u"限时抢购"})
        EXPECT_TRUE(shown().contains(QString::fromUtf16(caption))) << shown().toStdString();
    // One error in all: showing the page of links must not be reported as a second failed load.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toUrl(), banner);
    EXPECT_TRUE(opened.isEmpty());
}

// Whichever goes first, the window or the pane, the control is let go of
// whole: no reference to it is left once both are gone.
TEST_F(WebBrowserControlPaneTest, TornDownWithItsWindowOrWithoutItLeavesNoReferenceToTheControl)
{
    sayCase(pagesCanBeShown() ? "the control, a page loaded, is released whole when its window or its pane goes"
                          : "the control hosted without pages is released whole when its window or its pane goes");
    for (const bool windowFirst : {true, false}) {
        SCOPED_TRACE(windowFirst ? "the window goes first" : "the pane goes first");
        // A window of its own, as the fixture's cannot be destroyed in the middle of a test.
        auto owner = std::make_unique<QWidget>();
        owner->resize(480, 320);
        auto pane = pagesCanBeShown() ? makeControl() : hostControlOnly();
        ASSERT_NE(pane, nullptr);
        pane->widget()->setParent(owner.get());
        owner->show();
        if (pagesCanBeShown()) {
            // about:blank gives the control a document without any server.
            pane->navigate(QUrl(QStringLiteral("about:blank")));
            ASSERT_TRUE(waitUntil([&] { return !pane->isBusy(); }));
        }
        const HWND window = controlWindowIn(pane->widget());
        ComPtr<IUnknown> control;
        // This reference keeps the object alive past the teardown, so that its count can still be
        // asked.
        ASSERT_TRUE(SUCCEEDED(controlIn(window).As(&control)));

        if (windowFirst) {
            // Deleting the window deletes the pane's widget as its child, so pane.reset() then
            // meets a widget that is already gone.
            owner.reset();
            pane.reset();
        } else {
            pane.reset();
            EXPECT_FALSE(IsWindow(window)) << "the control's window outlived its pane";
            owner.reset();
        }
        EXPECT_FALSE(IsWindow(window));
        EXPECT_TRUE(waitUntil([&] { return othersHolding(control.Get()) == 0; }))
            << othersHolding(control.Get()) << " references left";
    }
}

} // namespace
} // namespace hyt

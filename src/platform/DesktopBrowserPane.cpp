#include "platform/DesktopBrowserPane.h"

#include "platform/DeferredBrowserPane.h"
#include "platform/TextBrowserPane.h"
#include "platform/WebBrowserControlPane.h"
#include "platform/WebEnginePane.h"

namespace hyt {

namespace {

std::unique_ptr<BrowserPane> makeNow(std::function<void(const QUrl &)> openExternally)
{
#if HYT_HAVE_WEBENGINE
    return std::make_unique<WebEnginePane>(std::move(openExternally));
#else
#ifdef Q_OS_WIN
    if (auto control = WebBrowserControlPane::create(openExternally))
        return control;
#endif
    return std::make_unique<TextBrowserPane>(std::move(openExternally));
#endif
}

} // namespace

// The web engine costs a process tree and much memory: a reader that starts
// in the tray pays for it when its window is first shown.
std::unique_ptr<BrowserPane> DesktopBrowserPane::make(std::function<void(const QUrl &)> openExternally)
{
    return std::make_unique<DeferredBrowserPane>([open = std::move(openExternally)] { return makeNow(open); });
}

} // namespace hyt

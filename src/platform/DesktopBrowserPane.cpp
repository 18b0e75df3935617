#include "platform/DesktopBrowserPane.h"

#include "platform/TextBrowserPane.h"
#include "platform/WebBrowserControlPane.h"
#include "platform/WebEnginePane.h"

namespace hyt {

std::unique_ptr<BrowserPane> DesktopBrowserPane::make(std::function<void(const QUrl &)> openExternally)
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

} // namespace hyt

#pragma once

#include "platform/BrowserPane.h"

#include <functional>
#include <memory>

namespace hyt {

// The browser pane over the WebBrowser control that comes with Windows,
// hosted through COM in a native child window of widget(). Builds only on
// Windows; this header compiles everywhere.
//
// create() returns null, quickly and without a dialog, when the control
// cannot be had: Qt runs on another platform than "windows", the system has
// no MSHTML (Wine without its web engine), atl.dll is missing or does not
// host the control, or the control offers no IWebBrowser2 or no events. The
// caller then picks another pane.
//
// New windows, and every navigation a page starts in the pane once the
// pane's own load has ended, are cancelled and handed to `openExternally`.
// Frames inside the page load what the page asks: the control does not say
// whether a click or a script started them. navigationError() is queued, so
// a receiver may navigate again from it.
class WebBrowserControlPane final : public BrowserPane {
public:
    static std::unique_ptr<WebBrowserControlPane> create(std::function<void(const QUrl &)> openExternally,
                                                         QObject *parent = nullptr);
    // The control hosted even where it can show no page, for checking its
    // hosting and teardown there; null only where it cannot be hosted.
    static std::unique_ptr<WebBrowserControlPane> hostOnly(std::function<void(const QUrl &)> openExternally,
                                                           QObject *parent = nullptr);
    ~WebBrowserControlPane() override;

    QWidget *widget() override;
    void navigate(const QUrl &url) override;
    bool isBusy() const override;
    void setSilent(bool silent) override;
    void writeDocument(const QString &html) override;

private:
    struct Control;

    WebBrowserControlPane(std::function<void(const QUrl &)> openExternally, QObject *parent);
    static std::unique_ptr<WebBrowserControlPane> make(std::function<void(const QUrl &)> openExternally,
                                                       QObject *parent, bool needPages);

    std::unique_ptr<Control> m_control;
};

} // namespace hyt

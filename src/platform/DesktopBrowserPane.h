#pragma once

#include "platform/BrowserPane.h"

#include <functional>
#include <memory>

namespace hyt {

// The browser pane this build's desktop can have: Qt WebEngine where the
// build has it; otherwise the system's WebBrowser control where it can be
// created, else the program's own pages in a text view, made when its widget
// is first shown. Every link the user clicks in it goes to `openExternally`.
class DesktopBrowserPane {
public:
    static std::unique_ptr<BrowserPane> make(std::function<void(const QUrl &)> openExternally);
};

} // namespace hyt

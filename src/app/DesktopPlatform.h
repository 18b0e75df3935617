#pragma once

#include "app/Application.h"
#include "platform/LinkOpener.h"
#include "platform/NetworkFetcher.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessageBoxes.h"
#include "platform/QtShell.h"
#include "store/ProgramSettings.h"
#include "store/StoreLocation.h"

#include <memory>

namespace hyt {

class Autostart;
class QtTray;
class BrowserPane;

// The real platform pieces of this desktop, made once for the whole run.
class DesktopPlatform {
public:
    DesktopPlatform();
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform &) = delete;
    DesktopPlatform &operator=(const DesktopPlatform &) = delete;

    Application::Platform pieces() const;

private:
    // First, before any piece can load anything: the files' folder provided,
    // the settings read and their proxy applied.
    StoreLocation m_location;
    ProgramSettings m_settings;
    NetworkFetcher m_fetcher;
    QtShell m_shell;
    LinkOpener m_links{m_shell};
    QtMessageBoxes m_boxes;
    QtFileDialogs m_files;
    std::unique_ptr<Autostart> m_autostart;
    std::unique_ptr<QtTray> m_tray;
    std::unique_ptr<BrowserPane> m_browser;
};

} // namespace hyt

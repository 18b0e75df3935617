#pragma once

#include "app/Application.h"
#include "platform/KeychainCredentialStore.h"
#include "platform/LinkOpener.h"
#include "platform/NetworkFetcher.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessageBoxes.h"
#include "platform/QtShell.h"
#include "platform/SessionCredentialStore.h"
#include "store/ProgramSettings.h"
#include "store/StoreLocation.h"
#include "sync/TtRssService.h"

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
    // The sync account's pieces: the password where the system keeps secrets
    // (else for this run), the server over the program's own fetcher.
    KeychainCredentialStore m_keychain{QStringLiteral("hongyuetai")};
    SessionCredentialStore m_credentials{m_keychain};
    TtRssService m_sync{m_fetcher};
    std::unique_ptr<Autostart> m_autostart;
    std::unique_ptr<QtTray> m_tray;
    std::unique_ptr<BrowserPane> m_browser;
};

} // namespace hyt

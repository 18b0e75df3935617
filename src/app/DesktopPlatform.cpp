#include "app/DesktopPlatform.h"

#include "platform/QtTray.h"
#include "platform/WebEnginePane.h"
#include "store/StorePaths.h"

#ifdef Q_OS_WIN
#include "platform/RegistryAutostart.h"
#else
#include "platform/XdgAutostart.h"
#endif

#include <QCoreApplication>

namespace hyt {

DesktopPlatform::DesktopPlatform()
#ifdef Q_OS_WIN
    : m_autostart(std::make_unique<RegistryAutostart>())
#else
    : m_autostart(std::make_unique<XdgAutostart>())
#endif
    , m_tray(std::make_unique<QtTray>())
    // Whatever the user clicks in the banner pane opens in the user's browser.
    , m_browser(std::make_unique<WebEnginePane>([this](const QUrl &url) { m_links.OpenLink(url.toString()); }))
{
}

DesktopPlatform::~DesktopPlatform() = default;

Application::Platform DesktopPlatform::pieces() const
{
    auto *self = const_cast<DesktopPlatform *>(this);
    Application::Platform platform;
    platform.fetcher = &self->m_fetcher;
    platform.shell = &self->m_shell;
    platform.tray = m_tray.get();
    platform.browser = m_browser.get();
    platform.autostart = m_autostart.get();
    platform.boxes = &self->m_boxes;
    platform.executablePath = QCoreApplication::applicationFilePath();
    platform.executableFolder = QCoreApplication::applicationDirPath();
    platform.databasePath = StorePaths::databasePath();
    platform.settings = ProgramSettings::load(platform.executableFolder);
    return platform;
}

} // namespace hyt

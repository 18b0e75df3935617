#include "app/DesktopPlatform.h"
#include "feeds/FeedFormats.h"

#include "platform/ProxySetting.h"
#include "platform/QtTray.h"
#include "platform/DesktopBrowserPane.h"
#include "store/StoreLocation.h"

#ifdef Q_OS_WIN
#include "platform/RegistryAutostart.h"
#else
#include "platform/XdgAutostart.h"
#endif

#include <QCoreApplication>
#include <QDir>

namespace hyt {

namespace {

// An installed program's first start copies the delivered files to the
// user's data folder; a copy that fails leaves the store empty, softly.
StoreLocation providedLocation()
{
    StoreLocation location = StoreLocation::forThisProgram();
    location.provide();
    return location;
}

// Loads of the fetcher and the browser pane alike go through the proxy they name.
ProgramSettings appliedSettings(const StoreLocation &location)
{
    ProgramSettings settings = ProgramSettings::load(location.folder());
    ProxySetting::apply(settings.proxy);
    return settings;
}

// Where the reader keeps its files otherwise than the user would expect, the
// user hears why and where.
QString noticeOf(const StoreLocation &location)
{
    switch (location.notice()) {
    case StoreLocation::Notice::PortableFolderLocked:
        return QStringLiteral("程序所在的文件夹不能写入，资讯、RSS源和设置改存在 %1 。")
            .arg(QDir::toNativeSeparators(location.folder()));
    case StoreLocation::Notice::ReadOnlyDatabase:
        return QStringLiteral("%1 是只读的：新资讯、RSS源和设置的改动都不会保存。")
            .arg(QDir::toNativeSeparators(location.databasePath()));
    case StoreLocation::Notice::None:
        break;
    }
    return {};
}

} // namespace

DesktopPlatform::DesktopPlatform()
    : m_location(providedLocation())
    , m_settings(appliedSettings(m_location))
    , m_fetcher(NetworkFetcher::Limits{}, FeedFormats::acceptHeader())
#ifdef Q_OS_WIN
    , m_autostart(std::make_unique<RegistryAutostart>())
#else
    , m_autostart(std::make_unique<XdgAutostart>())
#endif
    , m_tray(std::make_unique<QtTray>())
    // Whatever the user clicks in the banner pane opens in the user's browser.
    , m_browser(DesktopBrowserPane::make([this](const QUrl &url) { m_links.OpenLink(url.toString()); }))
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
    platform.files = &self->m_files;
    platform.sync = &self->m_sync;
    platform.credentials = &self->m_credentials;
    platform.executablePath = QCoreApplication::applicationFilePath();
    platform.dataFolder = m_location.folder();
    platform.databasePath = m_location.databasePath();
    platform.settings = m_settings;
    platform.storeNotice = noticeOf(m_location);
    return platform;
}

} // namespace hyt

#include "app/Application.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramIcons.h"
#include "platform/ProxySetting.h"
#include "platform/QtTray.h"
#include "platform/WebEnginePane.h"
#include "promotions/BannerFallback.h"
#include "promotions/LinkStrip.h"
#include "sources/AutostartPrompt.h"
#include "sources/SourcesWindow.h"
#include "views/AboutBox.h"
#include "views/HistoryWindow.h"
#include "views/LatestNewsPopup.h"

#ifdef Q_OS_WIN
#include "platform/RegistryAutostart.h"
#else
#include "platform/XdgAutostart.h"
#endif

#include <QCoreApplication>
#include <QGuiApplication>

namespace hyt {

namespace {

std::unique_ptr<Autostart> platformAutostart()
{
#ifdef Q_OS_WIN
    return std::make_unique<RegistryAutostart>();
#else
    return std::make_unique<XdgAutostart>();
#endif
}

// An installed program's first start copies the delivered files to the
// user's data folder; a copy that fails leaves the store empty, softly.
StoreLocation providedLocation()
{
    StoreLocation location = StoreLocation::forThisProgram();
    location.provide();
    return location;
}

// Shows a window that may be hidden, minimised or behind others.
void bringUp(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

Application::Application(QObject *parent)
    : QObject(parent)
    , m_location(providedLocation())
    , m_settings(ProgramSettings::load(m_location.folder()))
    , m_executable(QCoreApplication::applicationFilePath())
    , m_autostart(platformAutostart())
    , m_tray(std::make_unique<QtTray>())
{
    // Before the first load: the fetcher's and the browser pane's alike.
    ProxySetting::apply(m_settings.proxy);
    MainWindow::Services services;
    services.databasePath = m_location.databasePath();
    services.settings = m_settings;
    services.reader = &m_reader;
    services.shell = &m_shell;
    services.tray = m_tray.get();
    auto *browser = new WebEnginePane([this](const QUrl &url) { OpenLink(url.toString()); }, this);
    services.browser = browser;
    services.others = this;
    services.fetchLog = &m_fetchLog;
    m_main = std::make_unique<MainWindow>(services);
    // Any failed navigation in the banner pane shows the program's own page instead.
    m_banner = new BannerFallback(*browser, m_settings.bannerLinks, this);
    m_main->setTimer4Action([this] { AutostartPrompt::run(*m_autostart, m_executable, m_boxes, m_main.get()); });

    connect(m_main.get(), &MainWindow::ended, this, &Application::end, Qt::QueuedConnection);
    connect(&m_termination, &TerminationWatcher::terminationRequested, m_main.get(), &MainWindow::Exit);
    // The session is ending: leave the same orderly way as through the tray.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, m_main.get(), [this] {
        if (!m_main->ExitRequested())
            m_main->Exit();
    });
}

Application::~Application()
{
    for (QWidget *window : otherWindows())
        delete window;
}

// In the order Exit closes them: popup, history, about box, sources.
QList<QWidget *> Application::otherWindows() const
{
    return {m_popup.data(), m_history.data(), m_about.data(), m_sources.data()};
}

void Application::start()
{
    m_main->Load();
    m_promotions.LoadPromotions(m_reader, m_settings.promotionListAddress, m_settings.promotionLinks);
}

void Application::end()
{
    m_main->tray().TrayRemove();
    QCoreApplication::quit();
}

void Application::showMainWindow()
{
    bringUp(m_main.get());
}

void Application::showHistory()
{
    if (!m_history) {
        HistoryWindow::Services services;
        services.databasePath = m_location.databasePath();
        services.opener = this;
        m_history = new HistoryWindow(services);
    }
    bringUp(m_history);
}

void Application::showSources()
{
    if (!m_sources) {
        SourcesWindow::Services services;
        services.databasePath = m_location.databasePath();
        services.executablePath = m_executable;
        services.settings = m_settings;
        services.reader = &m_reader;
        services.autostart = m_autostart.get();
        services.boxes = &m_boxes;
        services.display = this;
        services.files = &m_files;
        services.fetchLog = &m_fetchLog;
        m_sources = new SourcesWindow(services);
    }
    bringUp(m_sources);
}

void Application::showAbout()
{
    if (!m_about) {
        AboutBox::Services services;
        services.settings = m_settings;
        services.dataFolder = m_location.folder();
        services.shell = &m_shell;
        services.opener = this;
        services.linkCursor = ProgramIcons::handCursor();
        m_about = new AboutBox(services);
    }
    bringUp(m_about);
}

void Application::showPopup()
{
    if (!m_popup) {
        LatestNewsPopup::Services services;
        services.newItems = &m_main->newItems();
        services.cycle = &m_main->cycle();
        services.opener = this;
        services.showMainWindow = [this] { showMainWindow(); };
        services.makeLinkStrip = [this](QWidget *parent) -> QWidget * {
            LinkStrip::Services strip;
            strip.lists = &m_promotions;
            strip.builtInLinks = m_settings.promotionLinks;
            strip.stripLinks = m_settings.stripLinks;
            strip.shell = &m_shell;
            strip.linkCursor = ProgramIcons::handCursor();
            return new LinkStrip(strip, parent);
        };
        m_popup = new LatestNewsPopup(services);
    }
    bringUp(m_popup);
}

void Application::closeAll()
{
    for (QWidget *window : otherWindows()) {
        if (window)
            window->close();
    }
}

void Application::showSource(const QString &address, const QString &sourceId, const QString &name)
{
    m_main->RssXmlPrase(address, sourceId);
    m_main->Label1()->setText(name);
    m_main->show();
}

void Application::OpenLink(const QString &link)
{
    m_main->OpenLink(link);
}

void Application::MarkItemRead(const QString &link)
{
    m_main->MarkItemRead(link);
}

} // namespace hyt

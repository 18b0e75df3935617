/*
 * Builds the reader's long-lived objects from the platform's services and connects them: the feed
 * reader and its state, the optional account sync, the main window and the banner fallback. The
 * other windows are made when first asked for and get pointers to these shared objects, with this
 * class as their way back to the main window. Messages from outside come in through receive(), and
 * leaving runs from Exit() through the main window's ended signal to end().
 */
#include "app/Application.h"

#include "app/ReaderMessage.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/ProgramIcons.h"
#include "platform/BrowserPane.h"
#include "widgets/OwnedWindows.h"
#include "widgets/WindowPositionCheck.h"
#include "promotions/BannerFallback.h"
#include "store/LogCheckpoint.h"
#include "promotions/LinkStrip.h"
#include "sources/AutostartPrompt.h"
#include "sources/SourcesWindow.h"
#include "sync/AccountSync.h"
#include "views/AboutBox.h"
#include "views/HistoryWindow.h"
#include "views/LatestNewsPopup.h"

namespace hyt {

Application::Application(const Platform &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_reader(*platform.fetcher)
    , m_state(m_reader, platform.databasePath)
{
    WindowPositionCheck::install();
    // Has to come before the services are filled in: itemViewed is set below only if m_sync exists
    // by then.
    setUpSync();
    MainWindow::Services services;
    services.state = &m_state;
    services.settings = m_platform.settings;
    services.shell = m_platform.shell;
    services.tray = m_platform.tray;
    services.browser = m_platform.browser;
    services.others = this;
    if (m_sync)
        services.itemViewed = [this](const QString &link) { m_sync->itemViewed(link); };
    m_main = std::make_unique<MainWindow>(services);
    m_owned = new OwnedWindows(m_main.get());
    // Any failed navigation in the banner pane shows the program's own page instead.
    if (m_platform.browser)
        m_banner = new BannerFallback(*m_platform.browser, m_platform.settings.bannerLinks, this);
    // The services are tested when the timer's action runs, so a platform without autostart or
    // message boxes simply gets no prompt.
    m_main->setTimer4Action([this] {
        if (m_platform.autostart && m_platform.boxes)
            AutostartPrompt::run(*m_platform.autostart, m_platform.executablePath, *m_platform.boxes, m_main.get());
    });
    // Queued, so that end() runs from the event loop and not inside the main window's call that
    // emitted the signal.
    connect(m_main.get(), &MainWindow::ended, this, &Application::end, Qt::QueuedConnection);
}

Application::~Application()
{
    // Deleted here, while the state, sync and promotions they point to still exist. The popup has
    // no parent, so nothing else in this class would free it; a window that was not opened is
    // null, and deleting null does nothing.
    for (QWidget *window : otherWindows())
        delete window;
    // The cycle holds a plain pointer to the sync, so it is taken back before the members are
    // destroyed.
    m_state.cycle().setSupplier(nullptr);
}

// With no account file the sync asks nothing and makes no file of its own.
void Application::setUpSync()
{
    // Both are needed. Otherwise m_sync stays null, and the code that uses it elsewhere in this
    // class tests for that first.
    if (!m_platform.sync || !m_platform.credentials)
        return;
    AccountSync::Services services;
    services.service = m_platform.sync;
    services.credentials = m_platform.credentials;
    services.reader = &m_reader;
    services.newItems = &m_state.newItems();
    services.databasePath = m_platform.databasePath;
    m_sync = std::make_unique<AccountSync>(services);
    m_state.cycle().setSupplier(m_sync.get());
    // The sources window may not exist yet, or may be newer than this connection, so m_sources is
    // looked up at each signal.
    connect(m_sync.get(), &AccountSync::sourcesChanged, this, [this] {
        if (m_sources)
            m_sources->FillSourceList();
    });
    connect(m_sync.get(), &AccountSync::passSynced, this, [this] {
        if (m_sources)
            m_sources->syncPassed();
    });
}

// In the order Exit closes them: popup, history, about box, sources.
QList<QWidget *> Application::otherWindows() const
{
    return {m_popup.data(), m_history.data(), m_about.data(), m_sources.data()};
}

QWidget *Application::popup() const
{
    return m_popup;
}

QWidget *Application::history() const
{
    return m_history;
}

QWidget *Application::about() const
{
    return m_about;
}

QWidget *Application::sources() const
{
    return m_sources;
}

void Application::start()
{
    m_main->Load();
    if (!m_platform.storeNotice.isEmpty() && m_platform.boxes)
        m_platform.boxes->show(m_main.get(), m_platform.storeNotice, QStringLiteral("鸿阅台"));
    m_promotions.LoadPromotions(m_reader, m_platform.settings.promotionListAddress, m_platform.settings.promotionLinks);
}

void Application::Exit()
{
    // A quit can be asked for again while the first is under way, for example by a second kQuit
    // message; the main window's flag keeps it from being started twice.
    if (!m_main->ExitRequested())
        m_main->Exit();
}

void Application::mergeStoreLog()
{
    LogCheckpoint::merge(m_platform.databasePath);
}

void Application::closeStore()
{
    // The worker is stopped before the merge, so that its writes to the database do not come after
    // the log has been merged.
    m_reader.worker().stop();
    mergeStoreLog();
}

void Application::end()
{
    // The tray icon goes first, since a slot connected to ended() may shut the program down.
    m_main->tray().TrayRemove();
    Q_EMIT ended();
}

void Application::receive(const QStringList &message)
{
    // value(0) gives an empty string for an empty message, where at(0) would be out of range. An
    // offer must have exactly two parts, the kind and the address; {kOfferSource} alone matches no
    // branch and is dropped. A reload without a sources window is dropped too.
    const QString what = message.value(0);
    if (what == ReaderMessage::kShowMainWindow)
        showMainWindow();
    else if (what == ReaderMessage::kOfferSource && message.size() == 2)
        offerSource(message.at(1));
    else if (what == ReaderMessage::kReloadSources && m_sources)
        m_sources->FillSourceList();
    else if (what == ReaderMessage::kQuit)
        Exit();
}

// A second start brings the window in front, as the tray menu does: the user
// started the program to see it.
void Application::showMainWindow()
{
    m_main->bringUp();
}

void Application::offerSource(const QString &address)
{
    // Makes the window if there is none, so m_sources can be used on the next line without a test.
    showSources();
    m_sources->offerAddress(address);
}

void Application::showHistory()
{
    // Made on the first call and reused afterwards. The main window is its parent and therefore
    // its owner, and m_owned is told of it once, at creation.
    if (!m_history) {
        HistoryWindow::Services services;
        services.databasePath = m_platform.databasePath;
        services.opener = this;
        m_history = new HistoryWindow(services, m_main.get());
        m_owned->follow(m_history);
    }
    OwnedWindows::bringUp(m_history);
}

void Application::showSources()
{
    if (!m_sources) {
        SourcesWindow::Services services;
        services.databasePath = m_platform.databasePath;
        services.executablePath = m_platform.executablePath;
        services.settings = m_platform.settings;
        services.reader = &m_reader;
        services.autostart = m_platform.autostart;
        services.boxes = m_platform.boxes;
        // A source picked in that window comes back through showSource() and is loaded in the main
        // window.
        services.display = this;
        services.files = m_platform.files;
        services.fetchLog = &m_state.fetchLog();
        services.imports = &m_state.opmlImports();
        services.sync = m_platform.sync;
        services.credentials = m_platform.credentials;
        // These hooks use m_sync without testing it, so they are set only when it exists; without
        // it they stay unset, though the service and credentials are still passed on.
        if (m_sync) {
            services.syncAccountChanged = [this] { m_sync->reload(); };
            services.lastSyncFailure = [this] { return m_sync->lastFailure(); };
            services.lastLocalSources = [this] { return m_sync->lastLocalSources(); };
        }
        m_sources = new SourcesWindow(services, m_main.get());
        m_owned->follow(m_sources);
    }
    OwnedWindows::bringUp(m_sources);
}

void Application::showAbout()
{
    if (!m_about) {
        AboutBox::Services services;
        services.settings = m_platform.settings;
        services.dataFolder = m_platform.dataFolder;
        services.shell = m_platform.shell;
        services.opener = this;
        services.linkCursor = ProgramIcons::handCursor();
        m_about = new AboutBox(services, m_main.get());
        m_owned->follow(m_about);
    }
    OwnedWindows::bringUp(m_about);
}

void Application::showPopup()
{
    if (!m_popup) {
        LatestNewsPopup::Services services;
        services.newItems = &m_state.newItems();
        services.cycle = &m_state.cycle();
        services.opener = this;
        services.showMainWindow = [this] { m_main->bringUp(); };
        // The popup calls this with the widget that is to hold the strip, which then owns it
        // through Qt's parent link. The strip gets a pointer to m_promotions, the same object
        // start() asks to load the lists.
        services.makeLinkStrip = [this](QWidget *parent) -> QWidget * {
            LinkStrip::Services strip;
            strip.lists = &m_promotions;
            strip.builtInLinks = m_platform.settings.promotionLinks;
            strip.stripLinks = m_platform.settings.stripLinks;
            strip.shell = m_platform.shell;
            strip.linkCursor = ProgramIcons::handCursor();
            return new LinkStrip(strip, parent);
        };
        // Unlike the other windows it gets no parent and is not followed by m_owned, so it is
        // raised and activated by hand below.
        m_popup = new LatestNewsPopup(services);
    }
    m_popup->show();
    m_popup->raise();
    m_popup->activateWindow();
}

void Application::closeAll()
{
    // Closes the windows in the order otherWindows() lists them, passing over those not open yet;
    // the main window is not among them.
    for (QWidget *window : otherWindows()) {
        if (window)
            window->close();
    }
}

void Application::showSource(const QString &address, const QString &sourceId, const QString &name)
{
    m_main->RssXmlPrase(address, sourceId);
    m_main->Label1()->setText(name);
    m_main->bringUp();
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

#include "app/Application.h"

#include "mainwindow/MainWindow.h"
#include "platform/QtTray.h"
#include "platform/WebEnginePane.h"
#include "store/ProgramSettings.h"
#include "store/StorePaths.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace hyt {

Application::Application(QObject *parent)
    : QObject(parent)
    , m_tray(std::make_unique<QtTray>())
{
    MainWindow::Services services;
    services.databasePath = StorePaths::databasePath();
    services.settings = ProgramSettings::load(QCoreApplication::applicationDirPath());
    services.reader = &m_reader;
    services.shell = &m_shell;
    services.tray = m_tray.get();
    services.browser = new WebEnginePane([this](const QUrl &url) { m_main->OpenLink(url.toString()); }, this);
    services.others = this;
    m_main = std::make_unique<MainWindow>(services);

    connect(m_main.get(), &MainWindow::ended, this, &Application::end, Qt::QueuedConnection);
    connect(&m_termination, &TerminationWatcher::terminationRequested, m_main.get(), &MainWindow::Exit);
    // The session is ending: leave the same orderly way as through the tray.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, m_main.get(), [this] {
        if (!m_main->ExitRequested())
            m_main->Exit();
    });
}

Application::~Application() = default;

void Application::start()
{
    m_main->Load();
}

void Application::end()
{
    m_main->tray().TrayRemove();
    QCoreApplication::quit();
}

// The other windows arrive with their own subsystems.
void Application::showHistory() {}
void Application::showSources() {}
void Application::showAbout() {}
void Application::showPopup() {}
void Application::closeAll() {}

} // namespace hyt

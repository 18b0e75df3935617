#pragma once

#include "app/TerminationWatcher.h"
#include "feeds/FeedReader.h"
#include "mainwindow/OtherWindows.h"
#include "platform/NetworkFetcher.h"
#include "platform/QtShell.h"

#include <QObject>

#include <memory>

namespace hyt {

class MainWindow;
class QtTray;
class WebEnginePane;

// Owns the program's windows and the platform pieces they share, and wires
// them together. The program ends when the main window closes for good.
class Application : public QObject, private OtherWindows {
    Q_OBJECT
public:
    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    void start();

private:
    void showHistory() override;
    void showSources() override;
    void showAbout() override;
    void showPopup() override;
    void closeAll() override;
    void end();

    NetworkFetcher m_fetcher;
    FeedReader m_reader{m_fetcher};
    QtShell m_shell;
    std::unique_ptr<QtTray> m_tray;
    std::unique_ptr<MainWindow> m_main;
    TerminationWatcher m_termination;
};

} // namespace hyt

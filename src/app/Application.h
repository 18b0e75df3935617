#pragma once

#include "app/TerminationWatcher.h"
#include "feeds/FeedReader.h"
#include "feeds/SourceFetchLog.h"
#include "mainwindow/OtherWindows.h"
#include "platform/NetworkFetcher.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessageBoxes.h"
#include "platform/QtShell.h"
#include "promotions/PromotionLists.h"
#include "sources/SourceDisplay.h"
#include "store/ProgramSettings.h"
#include "store/StoreLocation.h"
#include "views/ItemOpener.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace hyt {

class AboutBox;
class Autostart;
class BannerFallback;
class HistoryWindow;
class LatestNewsPopup;
class MainWindow;
class QtTray;
class SourcesWindow;

// Owns the program's windows and the platform pieces they share, and wires
// them together. The program ends when the main window closes for good.
class Application : public QObject, private OtherWindows, private SourceDisplay, private ItemOpener {
    Q_OBJECT
public:
    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    void start();

private:
    // OtherWindows: each window exists once, modeless and without an owner.
    void showHistory() override;
    void showSources() override;
    void showAbout() override;
    void showPopup() override;
    void closeAll() override;
    // SourceDisplay
    void showSource(const QString &address, const QString &sourceId, const QString &name) override;
    // ItemOpener: always through the main window's items view.
    void OpenLink(const QString &link) override;
    void MarkItemRead(const QString &link) override;

    void end();
    void showMainWindow();
    QList<QWidget *> otherWindows() const;

    // Where the database, the address list and the ini file are.
    StoreLocation m_location;
    ProgramSettings m_settings;
    QString m_executable;
    NetworkFetcher m_fetcher;
    FeedReader m_reader{m_fetcher};
    // The last fetch of every source, for the windows that show it.
    SourceFetchLog m_fetchLog;
    QtShell m_shell;
    QtMessageBoxes m_boxes;
    QtFileDialogs m_files;
    std::unique_ptr<Autostart> m_autostart;
    std::unique_ptr<QtTray> m_tray;
    PromotionLists m_promotions;
    std::unique_ptr<MainWindow> m_main;
    BannerFallback *m_banner = nullptr;
    QPointer<LatestNewsPopup> m_popup;
    QPointer<HistoryWindow> m_history;
    QPointer<AboutBox> m_about;
    QPointer<SourcesWindow> m_sources;
    TerminationWatcher m_termination;
};

} // namespace hyt

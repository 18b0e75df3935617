#pragma once

#include "feeds/FeedReader.h"
#include "feeds/ReaderState.h"
#include "mainwindow/OtherWindows.h"
#include "promotions/PromotionLists.h"
#include "sources/SourceDisplay.h"
#include "store/ProgramSettings.h"
#include "views/ItemOpener.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace hyt {

class AboutBox;
class AccountSync;
class Autostart;
class BannerFallback;
class BrowserPane;
class CredentialStore;
class Fetcher;
class FileDialogs;
class HistoryWindow;
class LatestNewsPopup;
class MainWindow;
class MessageBoxes;
class OwnedWindows;
class Shell;
class SourcesWindow;
class SyncService;
class Tray;

// Owns the reader's state and the program's windows, and wires them together.
// Its platform pieces are handed in, so the wiring runs as well on a desktop
// as offscreen with fakes. The program ends when the main window closes for good.
class Application : public QObject, private OtherWindows, private SourceDisplay, private ItemOpener {
    Q_OBJECT
public:
    // Borrowed for the application's life.
    struct Platform {
        Fetcher *fetcher = nullptr;
        Shell *shell = nullptr;
        Tray *tray = nullptr;
        BrowserPane *browser = nullptr;
        Autostart *autostart = nullptr;
        MessageBoxes *boxes = nullptr;
        FileDialogs *files = nullptr;
        // The sync account's service and the password's store: without both, no sync.
        SyncService *sync = nullptr;
        CredentialStore *credentials = nullptr;
        QString executablePath;     // the program file, for the logon entry
        QString dataFolder;         // the folder of the reader's files: the address list
        QString databasePath;
        ProgramSettings settings;
        QString storeNotice;        // said once the main window is up, when not empty
    };

    explicit Application(const Platform &platform, QObject *parent = nullptr);
    ~Application() override;

    void start();
    // The tray's exit command, also taken when the session or a signal ends the program.
    void Exit();
    // For an ending the system may cut short the moment these return (the
    // session's end): the database file alone then holds every stored item.
    // mergeStoreLog only merges the log and the program goes on; closeStore
    // first stops the worker, so nothing more is stored in this run.
    void mergeStoreLog();
    void closeStore();
    // A message from another start of the program (ReaderMessage): show the
    // main window, or offer an address in the sources window, or list the
    // sources again. Anything else is ignored.
    void receive(const QStringList &message);

    MainWindow &mainWindow() { return *m_main; }
    ReaderState &state() { return m_state; }
    // The account the reader follows; null without the sync's platform pieces.
    AccountSync *accountSync() const { return m_sync.get(); }
    // The other windows while they are open, else null.
    QWidget *popup() const;
    QWidget *history() const;
    QWidget *about() const;
    QWidget *sources() const;

Q_SIGNALS:
    // The main window has closed for good, the tray icon is down.
    void ended();

private:
    // OtherWindows: each window exists once, modeless; all but the popup
    // belong to the main window.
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

    void setUpSync();
    void end();
    void showMainWindow();
    void offerSource(const QString &address);
    QList<QWidget *> otherWindows() const;

    Platform m_platform;
    FeedReader m_reader;
    ReaderState m_state;
    std::unique_ptr<AccountSync> m_sync;
    PromotionLists m_promotions;
    std::unique_ptr<MainWindow> m_main;
    BannerFallback *m_banner = nullptr;
    OwnedWindows *m_owned = nullptr;
    QPointer<LatestNewsPopup> m_popup;
    QPointer<HistoryWindow> m_history;
    QPointer<AboutBox> m_about;
    QPointer<SourcesWindow> m_sources;
};

} // namespace hyt

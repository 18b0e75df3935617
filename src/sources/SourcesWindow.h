#pragma once

#include "feeds/FeedDiscovery.h"
#include "feeds/RssDocument.h"
#include "store/DatabaseView.h"
#include "store/ProgramSettings.h"
#include "store/SettingsTable.h"
#include "store/SourceTable.h"
#include "sync/LocalSource.h"
#include "sync/SyncService.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace hyt {

class Autostart;
class CredentialStore;
class FeedReader;
class FileDialogs;
class FetchTicket;
class MessageBoxes;
class OwnedWindows;
class OpmlImports;
class SourceDisplay;
class SourceFetchLog;
class SyncService;
class SyncWindow;

// The sources window "Form2": lists the sources, switches their updating on
// and off, shows one in the main window, deletes and adds sources, and holds
// the three program option boxes. Modeless, without a taskbar button, and
// discarded when closed.
class SourcesWindow : public QDialog {
    Q_OBJECT
public:
    struct Services {
        QString databasePath;
        QString executablePath;
        ProgramSettings settings;
        FeedReader *reader = nullptr;
        Autostart *autostart = nullptr;
        MessageBoxes *boxes = nullptr;
        SourceDisplay *display = nullptr;
        FileDialogs *files = nullptr;
        SourceFetchLog *fetchLog = nullptr;
        // The run's OPML imports; without them an import runs at once.
        OpmlImports *imports = nullptr;
        // Picks one of the feeds a web page names; FeedChoiceDialog when unset.
        std::function<std::optional<qsizetype>(QWidget *parent, const QList<FeedLink> &feeds)> chooseFeed;
        // The sync account's service and the password's store: with both, the
        // list's menu offers "同步…" (SyncWindow).
        SyncService *sync = nullptr;
        CredentialStore *credentials = nullptr;
        // The sync account was saved or forgotten.
        std::function<void()> syncAccountChanged;
        // How the last pass's sync went, for the sync window to tell.
        std::function<SyncFailure()> lastSyncFailure;
        // The sources the last pass left local, and why, for the sync window to list.
        std::function<LocalSources()> lastLocalSources;
    };

    // Design size of the inner area, in pixels (8280 by 6360 twips).
    static constexpr int kDesignWidth = 552;
    static constexpr int kDesignHeight = 424;

    // Builds the controls and runs the load handler, so the window is ready to show.
    explicit SourcesWindow(const Services &services, QWidget *parent = nullptr);
    ~SourcesWindow() override;

    // Empties ListRss and fills it from the sources table, in the store's order.
    void FillSourceList();
    // Puts `address` into the address box, with an empty name so that 添加
    // reads the name from the feed, and the focus there: nothing is added until
    // the user adds it. An address offered while an add reads its feed is put
    // there when that add ends (the last one, when several came meanwhile).
    void offerAddress(const QString &address);
    // An update pass's sync ended: an open sync window tells it again.
    void syncPassed();

private:
    void buildAddRow();
    void buildList();
    void buildOptionBoxes();
    void Load();
    void setUpOptionBoxes();

    void sourceTicked(QTreeWidgetItem *item, int column);
    void sourceClicked(QTreeWidgetItem *item, int column);
    void deleteSelected();

    void addSource();
    void probeAnswered(const FeedDiscovery::Found &found);
    void addProbed(const FeedDiscovery::Found &found);
    std::optional<qsizetype> chooseFeed(const QList<FeedLink> &feeds);
    void storeSource(const QString &address);
    void setProbing(bool probing);

    void writeAutostart(bool on);
    QList<QAction *> syncEntry();
    void openSync();

    Services m_services;
    DatabaseView m_data3;   // rssid
    SourceTable m_sources{m_data3};
    DatabaseView m_data1;   // csb
    SettingsTable m_settings{m_data1};
    std::shared_ptr<FetchTicket> m_probe;
    // Offered while a probe ran; null when none waits.
    QString m_offered;
    // The name box's text when the program filled it from a feed's title; empty once it is the user's.
    QString m_feedName;
    // A click on a row's check box only ticks it: the click that follows is not a show.
    bool m_tickInThisClick = false;
    OwnedWindows *m_owned = nullptr;
    QPointer<SyncWindow> m_syncWindow;

    QLineEdit *m_text1 = nullptr;
    QLineEdit *m_text2 = nullptr;
    QCheckBox *m_check1 = nullptr;
    QPushButton *m_command1 = nullptr;
    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    QTreeWidget *m_list = nullptr;
    QCheckBox *m_check2 = nullptr;
    QCheckBox *m_check3 = nullptr;
    QCheckBox *m_check4 = nullptr;
};

} // namespace hyt

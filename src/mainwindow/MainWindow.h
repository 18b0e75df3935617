#pragma once

#include "feeds/FeedIngestion.h"
#include "feeds/NewItems.h"
#include "feeds/TrayIconSwitch.h"
#include "feeds/UpdateCycle.h"
#include "mainwindow/TrayModule.h"
#include "platform/LinkOpener.h"
#include "store/DatabaseView.h"
#include "store/ProgramSettings.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class QCloseEvent;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace hyt {

class BrowserPane;
class FeedReader;
class LinkLabel;
class OtherWindows;
class Shell;
class SourceFetchLog;
class Tray;

// The program's first and central window, "form1": the current source's news
// list, the buttons to the other windows, the banner pane, the tray icon and
// the update cycle. Closing it hides it to the tray unless the settings say
// otherwise; the tray's exit command ends the program.
class MainWindow : public QWidget, private TrayIconSwitch {
    Q_OBJECT
public:
    struct Services {
        QString databasePath;
        ProgramSettings settings;
        FeedReader *reader = nullptr;
        Shell *shell = nullptr;
        Tray *tray = nullptr;
        BrowserPane *browser = nullptr;
        OtherWindows *others = nullptr;
        // Where the cycle and the shown source record each fetch; may be null.
        SourceFetchLog *fetchLog = nullptr;
    };

    // Design size of the inner area, in pixels (12885 by 8760 twips).
    static constexpr int kDesignWidth = 859;
    static constexpr int kDesignHeight = 584;

    explicit MainWindow(const Services &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The load handler: opens the store, puts up the tray icon, starts the
    // cycle, and shows the window maximised unless it starts hidden.
    void Load();
    // The tray's exit command: closes every window, then this one.
    void Exit();

    // Shows one source's items in the news list.
    void RssXmlPrase(const QString &address, const QString &sourceId);
    void RssXmlPrasekk(const QString &address, const QString &sourceId, const QString &sourceName);
    void OpenLink(const QString &link);
    void MarkItemRead(const QString &link);
    void OpenSite(const QString &link);
    void Openqq(const QString &link);

    // Runs once, three seconds after the window exists (the autostart prompt).
    void setTimer4Action(std::function<void()> action) { m_timer4Action = std::move(action); }

    QLabel *Label1() const;
    QTreeWidget *lvItem() const { return m_list; }
    QWidget *Picture2(int index) const { return m_picture2.at(index); }
    QMenu *mnuTray() const { return m_trayMenu; }
    QTimer &Timer4() { return m_timer4; }
    UpdateCycle &cycle() { return m_cycle; }
    NewItems &newItems() { return m_newItems; }
    DatabaseView &Data1() { return m_data1; }
    TrayModule &tray() { return m_trayModule; }
    bool ExitRequested() const { return m_exitRequested; }
    bool startsHidden() const { return m_startHidden; }

Q_SIGNALS:
    // The window has closed for good: the program ends.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void TraySetIcon(int pictureIndex) override;
    void buildControls();
    void buildList();
    void buildMenu();
    void buildPictures();
    bool settingIsOn(const QString &name);
    void showRows(const QList<NewsListRow> &rows);
    void openItem(const QString &link);
    void dockBottomPane();

    Services m_services;
    DatabaseView m_data1;   // items
    DatabaseView m_data2;   // sources
    DatabaseView m_data3;   // settings
    NewItems m_newItems;
    FeedIngestion m_ingestion;
    UpdateCycle m_cycle;
    TrayModule m_trayModule;
    LinkOpener m_links;
    QTimer m_timer4;
    std::function<void()> m_timer4Action;
    bool m_exitRequested = false;
    bool m_startHidden = false;

    LinkLabel *m_label1 = nullptr;
    QTreeWidget *m_list = nullptr;
    QWidget *m_picture1 = nullptr;
    std::array<QLabel *, 2> m_picture2{};
    std::array<LinkLabel *, 6> m_label3{};
    QMenu *m_trayMenu = nullptr;
};

} // namespace hyt

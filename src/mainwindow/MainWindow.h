#pragma once

#include "feeds/ReaderState.h"
#include "mainwindow/TrayModule.h"
#include "platform/LinkOpener.h"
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
class LinkLabel;
class OtherWindows;
class Shell;
class Tray;

// The program's first and central window, "form1": the current source's news
// list, the buttons to the other windows, the banner pane and the tray icon,
// whose look follows the reader's update cycle. Closing it hides it to the
// tray unless the settings say otherwise; the tray's exit command ends the
// program.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        // The reader's state; its owner keeps it for the window's life.
        ReaderState *state = nullptr;
        ProgramSettings settings;
        Shell *shell = nullptr;
        Tray *tray = nullptr;
        BrowserPane *browser = nullptr;
        OtherWindows *others = nullptr;
        // After an item was marked viewed here, with its link.
        std::function<void(const QString &link)> itemViewed;
    };

    // Design size of the inner area, in pixels (12885 by 8760 twips).
    static constexpr int kDesignWidth = 859;
    static constexpr int kDesignHeight = 584;

    explicit MainWindow(const Services &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The load handler: opens the store, puts up the tray icon, starts the
    // cycle, and shows the window maximised unless it starts hidden.
    void Load();
    // Shows the window where the user sees it: one minimised comes back maximised.
    void bringUp();
    // The tray's exit command: closes every window, then this one.
    void Exit();

    // Shows one source's items in the news list.
    void RssXmlPrase(const QString &address, const QString &sourceId);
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
    UpdateCycle &cycle() { return m_state.cycle(); }
    NewItems &newItems() { return m_state.newItems(); }
    DatabaseView &Data1() { return m_state.items(); }
    TrayModule &tray() { return m_trayModule; }
    bool ExitRequested() const { return m_exitRequested; }

Q_SIGNALS:
    // The window has closed for good: the program ends.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void TraySetIcon(int pictureIndex);
    void buildControls();
    void buildList();
    void buildMenu();
    void buildPictures();
    bool settingIsOn(const QString &name);
    void showRows(const QList<NewsListRow> &rows);
    void openItem(const QString &link);
    void dockBottomPane();
    void hideIfMinimised();
    void end();

    Services m_services;
    ReaderState &m_state;
    TrayModule m_trayModule;
    LinkOpener m_links;
    QTimer m_timer4;
    std::function<void()> m_timer4Action;
    bool m_exitRequested = false;
    bool m_ended = false;
    bool m_startHidden = false;

    LinkLabel *m_label1 = nullptr;
    QTreeWidget *m_list = nullptr;
    QWidget *m_picture1 = nullptr;
    std::array<QLabel *, 2> m_picture2{};
    std::array<LinkLabel *, 6> m_label3{};
    QMenu *m_trayMenu = nullptr;
};

} // namespace hyt

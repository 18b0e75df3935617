#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace hyt {

class ItemOpener;
class NewItems;
class UpdateCycle;

// Lists the items the update cycle stored since the popup was last closed.
// While it is open the cycle and the tray blink are off; closing it empties
// NewItems and lets the cycle run again. The list is a copy taken at load.
class LatestNewsPopup : public QDialog {
    Q_OBJECT
public:
    struct Services {
        NewItems *newItems = nullptr;
        UpdateCycle *cycle = nullptr;
        ItemOpener *opener = nullptr;
        std::function<void()> showMainWindow;
        // Makes the link strip shown at the top; without it the place stays empty.
        std::function<QWidget *(QWidget *parent)> makeLinkStrip;
    };

    explicit LatestNewsPopup(const Services &services, QWidget *parent = nullptr);

    // Top-left corner of a frame of `frameSize` in the bottom-right corner of the
    // screen, lifted by a taskbar at the bottom; a taskbar elsewhere lifts nothing.
    static QPoint placeFor(const QRect &screenGeometry, const QRect &availableGeometry, const QSize &frameSize);
    // Height in pixels of the strip below the work area.
    static int PopupBottomMargin(const QRect &screenGeometry, const QRect &availableGeometry);

    QTreeWidget *ListView1() const { return m_list; }
    QPushButton *Command1() const { return m_command1; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void Load();
    void Unload();
    void place();
    void openRow(QTreeWidgetItem *item);

    Services m_services;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_command1 = nullptr;
    bool m_loaded = false;
};

} // namespace hyt

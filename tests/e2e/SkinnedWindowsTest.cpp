#include "feeds/FeedReader.h"
#include "feeds/ReaderState.h"
#include "mainwindow/MainWindow.h"
#include "platform/NetworkFetcher.h"
#include "platform/QtMessageBoxes.h"
#include "skin/Skin.h"
#include "sources/SourcesWindow.h"
#include "support/FakeAutostart.h"
#include "support/FakeBrowserPane.h"
#include "support/FakeShell.h"
#include "support/FakeTray.h"
#include "support/SkinProbe.h"
#include "support/TempDatabase.h"
#include "support/Wait.h"
#include "views/AboutBox.h"
#include "views/HistoryWindow.h"
#include "views/LatestNewsPopup.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

// Each of the program's windows on the real desktop, as the X server shows it:
// every push button wears the skin's face (its outline at the top edge) and
// the screenshot is kept in build/screenshots for a person to look at.
class SkinnedWindowsTest : public ::testing::Test {
protected:
    SkinnedWindowsTest() { db.exec(QStringLiteral("delete from rssid")); }

    // The window's pixels from the screen, once the window manager has mapped it;
    // each window is hidden after its shot, so none covers the next.
    QImage shot(QWidget *window, const QString &name)
    {
        window->raise();
        window->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed(); }, 10s));
        // Let the fades the opening started run out, so every button shows its face whole.
        waitUntil([] { return false; }, 1500ms);
        QImage image = window->screen()->grabWindow(0, window->geometry().x(), window->geometry().y(),
                                                    window->width(), window->height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(QStringLiteral(HYT_SCREENSHOT_DIR));
        image.save(QStringLiteral(HYT_SCREENSHOT_DIR "/%1.png").arg(name));
        return image;
    }

    // Every push button of the window shows the skin's outline along its top edge.
    void expectSkinnedButtons(QWidget *window, const QImage &image)
    {
        const auto buttons = window->findChildren<QPushButton *>();
        ASSERT_FALSE(buttons.isEmpty());
        EXPECT_TRUE(buttonsSkinned(window));
        for (QPushButton *button : buttons) {
            if (!button->isVisible())
                continue;
            const QPoint top = button->mapTo(window, QPoint(button->width() / 2, 0));
            const QRgb outline = button->isEnabled() ? 0x1B8FD5 : 0x87C3E8;
            EXPECT_EQ(image.pixel(top) & 0xFFFFFF, QRgb(outline)) << button->text().toStdString();
        }
    }

    TempDatabase db;
    NetworkFetcher fetcher;
    FeedReader reader{fetcher};
    FakeShell shell;
    FakeTray tray;
    FakeBrowserPane browser;
    FakeAutostart autostart;
};

TEST_F(SkinnedWindowsTest, EveryWindowShowsSkinnedButtonsOnTheDesktop)
{
    ReaderState state(reader, db.path());
    MainWindow::Services mainServices;
    mainServices.state = &state;
    mainServices.settings.bannerAddress = QStringLiteral("http://127.0.0.1:1/banner.html");
    mainServices.shell = &shell;
    mainServices.tray = &tray;
    mainServices.browser = &browser;
    MainWindow main(mainServices);
    main.Load();
    main.show();
    expectSkinnedButtons(&main, shot(&main, QStringLiteral("form1")));
    main.hide();

    QtMessageBoxes boxes;
    SourcesWindow::Services sourceServices;
    sourceServices.databasePath = db.path();
    sourceServices.executablePath = QStringLiteral("/opt/hongyuetai/hongyuetai");
    sourceServices.reader = &reader;
    sourceServices.autostart = &autostart;
    sourceServices.boxes = &boxes;
    SourcesWindow sources(sourceServices);
    sources.setAttribute(Qt::WA_DeleteOnClose, false);
    sources.show();
    expectSkinnedButtons(&sources, shot(&sources, QStringLiteral("Dialog4")));

    // The notice of an empty name and address, a box of the program's own.
    bool looked = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        expectSkinnedButtons(box, shot(box, QStringLiteral("messagebox")));
        looked = true;
        box->buttons().first()->click();
    });
    boxes.inform(&sources, QStringLiteral("请输入名称和地址!"));
    EXPECT_TRUE(looked);
    sources.hide();

    LatestNewsPopup::Services popupServices;
    LatestNewsPopup popup(popupServices);
    popup.setAttribute(Qt::WA_DeleteOnClose, false);
    popup.show();
    expectSkinnedButtons(&popup, shot(&popup, QStringLiteral("Form2")));
    popup.hide();

    HistoryWindow history(HistoryWindow::Services{db.path(), nullptr});
    history.setAttribute(Qt::WA_DeleteOnClose, false);
    history.show();
    expectSkinnedButtons(&history, shot(&history, QStringLiteral("Dialog")));
    history.hide();

    AboutBox::Services aboutServices;
    aboutServices.dataFolder = db.folder();
    aboutServices.shell = &shell;
    AboutBox about(aboutServices);
    about.setAttribute(Qt::WA_DeleteOnClose, false);
    about.show();
    expectSkinnedButtons(&about, shot(&about, QStringLiteral("Dialog1")));
    about.hide();
}

} // namespace
} // namespace hyt::test

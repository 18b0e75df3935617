#include "feeds/FeedReader.h"
#include "feeds/ReaderState.h"
#include "mainwindow/MainWindow.h"
#include "platform/NetworkFetcher.h"
#include "platform/QtMessageBoxes.h"
#include "skin/Skin.h"
#include "skin/SkinBitmaps.h"
#include "skin/SkinColours.h"
#include "skin/SkinEngine.h"
#include "sources/SourcesWindow.h"
#include "sources/SyncWindow.h"
#include "support/FakeAutostart.h"
#include "support/FakeBrowserPane.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeShell.h"
#include "support/FakeTray.h"
#include "support/SkinProbe.h"
#include "support/TempDatabase.h"
#include "support/Wait.h"
#include "sync/TtRssService.h"
#include "views/AboutBox.h"
#include "views/HistoryWindow.h"
#include "views/LatestNewsPopup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace hyt::test {
namespace {

// Each of the program's windows on the real desktop, as the X server shows it:
// every push button wears the skin's face (its outline at the top edge), every
// check box, option button, combo box, date box, list header and sunken edge
// the skin's look, and the screenshot is kept in build/screenshots for a
// person to look at (name@2x.png for a run at scale factor 2).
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
        // A fade starts on the focus the window manager's activation brings, a
        // moment after the exposure: no fade has run for a while.
        QElapsedTimer still;
        EXPECT_TRUE(waitUntil(
            [&] {
                if (fading(window) || !still.isValid())
                    still.start();
                return still.elapsed() >= 300;
            },
            10s))
            << name.toStdString();
        QImage image = window->screen()->grabWindow(0, window->geometry().x(), window->geometry().y(),
                                                    window->width(), window->height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(QStringLiteral(HYT_SCREENSHOT_DIR));
        const qreal ratio = window->devicePixelRatioF();
        const QString suffix = ratio == 1 ? QString() : QStringLiteral("@%1x").arg(ratio);
        image.save(QStringLiteral(HYT_SCREENSHOT_DIR "/%1%2.png").arg(name, suffix));
        return image;
    }

    // Whether a push button of the window runs a fade.
    static bool fading(const QWidget *window)
    {
        const auto buttons = window->findChildren<QPushButton *>();
        return std::any_of(buttons.begin(), buttons.end(),
                           [](const QPushButton *button) { return button->property("TIMERID").toInt() != 0; });
    }

    // The screen's colour at a logical place of a control of the window.
    static QRgb pixelAt(const QImage &image, QWidget *window, const QWidget *control, const QPoint &place)
    {
        const QPointF device = QPointF(control->mapTo(window, place)) * window->devicePixelRatioF();
        return image.pixel(device.toPoint()) & 0xFFFFFF;
    }

    static QRgb frameColour(const QWidget *control) { return FrameColour(control->isEnabled()) & 0xFFFFFF; }

    // Every shown control of the part-two families wears the skin's look.
    void expectSkinnedControls(QWidget *window, const QImage &image)
    {
        const SkinBitmaps &skins = SkinEngine::bitmaps();
        for (QCheckBox *box : window->findChildren<QCheckBox *>()) {
            if (box->isVisible()) {
                EXPECT_EQ(pixelAt(image, window, box, {0, (box->height() - 13) / 2}), frameColour(box))
                    << box->objectName().toStdString();
            }
        }
        for (QRadioButton *option : window->findChildren<QRadioButton *>()) {
            if (option->isVisible()) {
                EXPECT_EQ(pixelAt(image, window, option, {0, (option->height() - 13) / 2 + 6}),
                          skins.circles.pixel(0, option->isEnabled() ? 6 : 39 + 6) & 0xFFFFFF)
                    << option->objectName().toStdString();
            }
        }
        for (QWidget *field : window->findChildren<QWidget *>()) {
            const bool combo = qobject_cast<QComboBox *>(field) || qobject_cast<QDateEdit *>(field);
            const auto *edit = qobject_cast<QLineEdit *>(field);
            const auto *list = qobject_cast<QAbstractItemView *>(field);
            const bool sunken = combo || (edit && edit->hasFrame()) ||
                                (list && !qobject_cast<QHeaderView *>(field) && list->frameShape() != QFrame::NoFrame);
            if (sunken && field->isVisible()) {
                EXPECT_EQ(pixelAt(image, window, field, {0, field->height() / 2}), frameColour(field))
                    << field->objectName().toStdString();
            }
        }
        for (QHeaderView *header : window->findChildren<QHeaderView *>()) {
            if (!header->isVisible() || header->orientation() != Qt::Horizontal)
                continue;
            const int middle = header->sectionViewportPosition(0) + header->sectionSize(0) / 2;
            EXPECT_EQ(pixelAt(image, window, header->viewport(), {middle, 0}), skins.header.pixel(1, 0) & 0xFFFFFF)
                << header->parentWidget()->objectName().toStdString();
        }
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
            const QRgb outline = button->isEnabled() ? 0x1B8FD5 : 0x87C3E8;
            EXPECT_EQ(pixelAt(image, window, button, {button->width() / 2, 0}), QRgb(outline))
                << button->text().toStdString();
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
    const QImage mainShot = shot(&main, QStringLiteral("form1"));
    expectSkinnedButtons(&main, mainShot);
    expectSkinnedControls(&main, mainShot);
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
    const QImage sourcesShot = shot(&sources, QStringLiteral("Form2"));
    expectSkinnedButtons(&sources, sourcesShot);
    expectSkinnedControls(&sources, sourcesShot);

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

    NetworkFetcher syncFetcher;
    TtRssService sync{syncFetcher};
    FakeCredentialStore credentials;
    SyncWindow syncWindow(sync, credentials, SyncAccountFile(db.path()), &boxes, &sources);
    syncWindow.setAttribute(Qt::WA_DeleteOnClose, false);
    syncWindow.show();
    const QImage syncShot = shot(&syncWindow, QStringLiteral("SyncWindow"));
    expectSkinnedButtons(&syncWindow, syncShot);
    expectSkinnedControls(&syncWindow, syncShot);
    syncWindow.hide();
    sources.hide();

    LatestNewsPopup::Services popupServices;
    LatestNewsPopup popup(popupServices);
    popup.setAttribute(Qt::WA_DeleteOnClose, false);
    popup.show();
    const QImage popupShot = shot(&popup, QStringLiteral("Dialog4"));
    expectSkinnedButtons(&popup, popupShot);
    expectSkinnedControls(&popup, popupShot);
    popup.hide();

    HistoryWindow history(HistoryWindow::Services{db.path(), nullptr});
    history.setAttribute(Qt::WA_DeleteOnClose, false);
    history.show();
    const QImage historyShot = shot(&history, QStringLiteral("Dialog"));
    expectSkinnedButtons(&history, historyShot);
    expectSkinnedControls(&history, historyShot);
    // The source box's list, open: framed flat with a white ring.
    auto *combo = history.findChild<QComboBox *>(QStringLiteral("Combo1"));
    ASSERT_NE(combo, nullptr);
    combo->addItems({QStringLiteral("新浪"), QStringLiteral("网易"), QStringLiteral("搜狐")});
    combo->showPopup();
    QWidget *list = combo->view()->window();
    const QImage listShot = shot(list, QStringLiteral("Combo1-list"));
    EXPECT_EQ(pixelAt(listShot, list, list, {0, list->height() / 2}), BorderColour & 0xFFFFFF);
    EXPECT_EQ(pixelAt(listShot, list, list, {1, list->height() / 2}), SkinWhite & 0xFFFFFF);
    combo->hidePopup();
    history.hide();

    AboutBox::Services aboutServices;
    aboutServices.dataFolder = db.folder();
    aboutServices.shell = &shell;
    AboutBox about(aboutServices);
    about.setAttribute(Qt::WA_DeleteOnClose, false);
    about.show();
    const QImage aboutShot = shot(&about, QStringLiteral("Dialog1"));
    expectSkinnedButtons(&about, aboutShot);
    expectSkinnedControls(&about, aboutShot);
    about.hide();
}

} // namespace
} // namespace hyt::test

/*
 * Checks the about box from outside: box() builds and shows one over a data folder, a fake shell
 * and a recording opener, and the tests find its child widgets by object name and send them mouse
 * or key events. A mail or web link then turns up in opener.opened and the address file in
 * shell.opened, so those lists tell which way a request went. The fixture tracks the box with a
 * QPointer, because the box deletes itself once it is closed.
 */
#include "views/AboutBox.h"

#include "support/FakeShell.h"
#include "support/QtPrinters.h"
#include "views/ItemOpener.h"
#include "support/SkinProbe.h"
#include "skin/Skin.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace hyt;
using namespace hyt::test;

namespace {

// Keeps the links in call order, so one list comparison checks number, order and text together.
class RecordingOpener : public ItemOpener {
public:
    void OpenLink(const QString &link) override { opened << link; }
    void MarkItemRead(const QString &link) override { marked << link; }
    QStringList opened;
    QStringList marked;
};

class AboutBoxTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the box goes while the shell and opener it points
    // to still live. After a close the QPointer may already be null, and deleting null does
    // nothing.
    ~AboutBoxTest() override { delete m_box.data(); }

    AboutBox &box(const QString &folder)
    {
        AboutBox::Services services;
        services.settings.makerMail = QStringLiteral("maker@hongyuetai.example");
        services.settings.makerWeb = QStringLiteral("https://hongyuetai.example/home");
        services.dataFolder = folder;
        services.shell = &shell;
        services.opener = &opener;
        services.linkCursor = QCursor(Qt::PointingHandCursor);
        // Lets a loop call box() once per folder: the box before goes first, and references to it
        // end here.
        delete m_box.data();
        m_box = new AboutBox(services);
        m_box->show();
        return *m_box;
    }

    // EXPECT_NE records a missing label but does not stop the test, so null can come back and
    // callers that go on using the result have to check it.
    static QLabel *label(AboutBox &b, const char *name)
    {
        auto *found = b.findChild<QLabel *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static void click(AboutBox &b, const char *name)
    {
        if (QLabel *l = label(b, name))
            QTest::mouseClick(l, Qt::LeftButton, {}, l->rect().center());
    }

    // A failed ASSERT leaves this helper, not the calling test. The QFile closes as it goes out of
    // scope, so the text is on disk before a box looks for it.
    static void writeFile(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("http://a.example/rss.xml\r\n");
    }

    QTemporaryDir dir;
    FakeShell shell;
    RecordingOpener opener;

private:
    QPointer<AboutBox> m_box;
};

} // namespace

TEST_F(AboutBoxTest, CaptionsAndLooks)
{
    AboutBox &b = box(dir.path());
    EXPECT_EQ(b.objectName(), QStringLiteral("Dialog1"));
    EXPECT_EQ(b.windowTitle(), QStringLiteral("程序说明"));
    EXPECT_EQ(b.size(), QSize(433, 233));
    // Equal minimum and maximum sizes mean the user cannot resize the box.
    EXPECT_EQ(b.minimumSize(), b.maximumSize());
    EXPECT_FALSE(b.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(b.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(b.testAttribute(Qt::WA_DeleteOnClose));

    struct Expected {
        const char *name;
        const char16_t *text;
        QRect place;
        int pointSize;
        bool link;
    };
    const Expected labels[] = {
        {"Label1",
         u"鸿阅台:可添加、删除、更新提示RSS等功能。\r\n简洁功能完整。特别是上班族和喜欢看新闻又不\r\n"
         u"想错过重要新闻的朋友们。",
         {24, 24, 385, 57}, 12, false},
        {"Label2", u"E-mail:maker@hongyuetai.example", {88, 96, 145, 17}, 9, true},
        {"Label3", u"网址:https://hongyuetai.example/home", {80, 128, 193, 17}, 9, true},
        {"Label4", u"网站RSS源地址文件 ", {80, 160, 153, 17}, 9, true},
    };
    for (const Expected &e : labels) {
        SCOPED_TRACE(e.name);
        QLabel *l = label(b, e.name);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text(), QString::fromUtf16(e.text));
        // Links keep their design place and grow to show a longer address whole.
        EXPECT_EQ(l->pos(), e.place.topLeft());
        EXPECT_EQ(l->height(), e.place.height());
        if (e.link) {
            EXPECT_GE(l->width(), e.place.width());
            // The room left to the right edge caps the growth: Label2 starts at x 88 in a box 433
            // wide, so an address needing more than 345 pixels may stop at 345.
            EXPECT_GE(l->width(), qMin(l->sizeHint().width(), b.width() - l->x()));
        } else {
            EXPECT_EQ(l->width(), e.place.width());
        }
        EXPECT_EQ(l->font().pointSize(), e.pointSize);
        EXPECT_EQ(l->font().bold(), !e.link);
        EXPECT_EQ(l->font().underline(), e.link);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        EXPECT_EQ(l->cursor().shape(), e.link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    EXPECT_TRUE(label(b, "Label1")->wordWrap());

    auto *ok = b.findChild<QPushButton *>(QStringLiteral("OKButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_EQ(ok->geometry(), QRect(160, 200, 81, 25));
}

TEST_F(AboutBoxTest, MailAndWebLinksGoThroughTheOpener)
{
    AboutBox &b = box(dir.path());
    click(b, "Label2");
    click(b, "Label3");
    click(b, "Label1");   // the description is no link
    // The captions shown before the addresses are dropped and the mail address gains its mailto:
    // scheme. Two entries for three clicks prove that Label1 asked for nothing.
    EXPECT_EQ(opener.opened, (QStringList{QStringLiteral("mailto:maker@hongyuetai.example"),
                                          QStringLiteral("https://hongyuetai.example/home")}));
    EXPECT_TRUE(opener.marked.isEmpty());
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_TRUE(shell.started.isEmpty());
}

TEST_F(AboutBoxTest, TabReachesTheLinksAndEnterOpensThemWithoutClosingTheBox)
{
    AboutBox &b = box(dir.path());
    // Without an active window there is no focus widget, and the keys below would have no target.
    b.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b));
    label(b, "Label2")->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(label(b, "Label2")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), label(b, "Label3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(opener.opened, (QStringList{QStringLiteral("mailto:maker@hongyuetai.example"),
                                          QStringLiteral("https://hongyuetai.example/home")}));
    // A box still open shows that neither Return nor Space was taken as a press of OK.
    EXPECT_TRUE(b.isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), label(b, "Label4"));
}

TEST_F(AboutBoxTest, AddressFileOpensWithTheTextHandlerFromAnyFolder)
{
    // The second path has a space and Chinese characters, which must survive the way into a file
    // URL and back.
    const QString folders[] = {dir.path(), dir.filePath(QStringLiteral("Program Files/鸿阅台 新版"))};
    for (const QString &folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        shell.opened.clear();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/rss源地址.txt");
        writeFile(path);
        AboutBox &b = box(folder);
        click(b, "Label4");
        ASSERT_EQ(shell.opened.size(), 1);
        EXPECT_TRUE(shell.opened[0].isLocalFile());
        EXPECT_EQ(shell.opened[0].toLocalFile(), path);
        EXPECT_TRUE(shell.started.isEmpty());
        EXPECT_TRUE(opener.opened.isEmpty());
        EXPECT_TRUE(b.isVisible());
    }
}

TEST_F(AboutBoxTest, MissingAddressFileOpensNothing)
{
    // A folder named like the file is not the file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub/rss源地址.txt")));
    // Three ways to have no file: a folder without it, one where a directory bears its name, and
    // no folder name at all.
    for (const QString &folder : {dir.path(), dir.filePath(QStringLiteral("sub")), QString()}) {
        SCOPED_TRACE(folder.toStdString());
        AboutBox &b = box(folder);
        click(b, "Label4");
        EXPECT_TRUE(shell.opened.isEmpty());
        EXPECT_TRUE(shell.started.isEmpty());
        EXPECT_TRUE(b.isVisible());
    }
}

// With no program for text files the shell refuses; the box stays open.
TEST_F(AboutBoxTest, AnAddressFileNoProgramTakesLeavesTheBoxAsItIs)
{
    writeFile(dir.filePath(QStringLiteral("rss源地址.txt")));
    shell.opens = false;
    AboutBox &b = box(dir.path());
    click(b, "Label4");
    // The fake shell notes the request even when it refuses it, so one entry means the box did
    // ask.
    EXPECT_EQ(shell.opened.size(), 1);
    EXPECT_TRUE(b.isVisible());
}

TEST_F(AboutBoxTest, OkClosesTheBox)
{
    QPointer<AboutBox> b = &box(dir.path());
    QTest::mouseClick(b->findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
    EXPECT_FALSE(b->isVisible());
    // Closing hides the box at once but leaves its deletion to a posted event. No event loop runs
    // here, so that event is delivered by hand, and the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());
}

TEST_F(AboutBoxTest, OpenedWhileAWindowIsSkinnedItIsSkinnedToo)
{
    QWidget main;
    // The skin goes on before the box exists, so the box has to pick it up while being created or
    // shown.
    SkinWindow(&main);
    AboutBox &b = box(dir.path());
    EXPECT_TRUE(buttonsSkinned(&b));
    DetachSkin(&main);
}

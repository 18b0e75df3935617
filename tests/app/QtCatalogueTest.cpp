#include "app/QtCatalogue.h"

#include "support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace hyt::test {
namespace {

QStringList menuTexts()
{
    QLineEdit box;
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);   // the words, without the key's name
    }
    return texts;
}

// What a user reads of Qt's own words, as a text box's menu shows them, is
// Chinese once the catalogue the build puts beside the program is installed.
TEST(QtCatalogueTest, TheBuildsCatalogueTurnsQtsOwnWordsChinese)
{
#ifdef Q_OS_WIN
    // The Windows build tree holds no copy; its packages bring one.
    if (!QFile::exists(QStringLiteral(HYT_BUILD_DIR "/translations/") + QtCatalogue::kFile))
        GTEST_SKIP() << "no catalogue in the Windows build tree";
#endif
    const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    ASSERT_TRUE(menuTexts().join(u' ').contains(latinWord)) << "the test runs without a catalogue";
    ASSERT_TRUE(QtCatalogue::install(QStringLiteral(HYT_BUILD_DIR)));
    const QStringList texts = menuTexts();
    for (QTranslator *catalogue : qApp->findChildren<QTranslator *>())
        delete catalogue;
    EXPECT_FALSE(texts.join(u' ').contains(latinWord)) << texts.join(u' ').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("复制(&C)"))) << texts.join(u' ').toStdString();
}

TEST(QtCatalogueTest, LooksBesideTheProgramThenInTheInstallThenInQtsFolder)
{
    const QStringList folders = QtCatalogue::folders(QStringLiteral("/opt/hyt/bin"));
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders[0], QStringLiteral("/opt/hyt/bin/translations"));
    EXPECT_EQ(folders[1], QStringLiteral("/opt/hyt/share/hongyuetai/translations"));
}

} // namespace
} // namespace hyt::test

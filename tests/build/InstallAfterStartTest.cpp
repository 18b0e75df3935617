/*
 * Takes the build command out of the start script, runs it into a separate build tree, installs
 * that tree under a temporary prefix and looks for the installed files. The build and the install
 * go through the same helper with the same environment, and the install needs the tree that the
 * build leaves behind. A fatal failure in either ends the test before the files are looked at.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kSource = QStringLiteral(HYT_SOURCE_DIR);

// The build step of scripts/start.sh, as it stands there.
QStringList startScriptsBuild()
{
    QFile script(kSource + QStringLiteral("/scripts/start.sh"));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    for (const QString &line : QString::fromUtf8(script.readAll()).split(u'\n')) {
        // Only a line with the command at its very start matches, and the first one wins. It is
        // cut at spaces without a shell, so "bash scripts/build.sh x" gives three arguments.
        if (line.startsWith(QStringLiteral("bash scripts/build.sh")))
            return line.split(u' ', Qt::SkipEmptyParts);
    }
    return {};
}

// ASSERT_* leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
// well. The command must not be empty, since first() needs an element.
void run(const QStringList &command, const QProcessEnvironment &environment, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(kSource);
    process.start(command.first(), command.mid(1));
    // False on a timeout and also when the program could not be started.
    ASSERT_TRUE(process.waitForFinished(timeoutMs)) << command.join(u' ').toStdString();
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0) << command.join(u' ').toStdString() << '\n' << process.readAll().toStdString();
}

// A fresh build tree, made as `bash scripts/start.sh` makes build/, then
// `cmake --install` on it. What must hold is that building the program makes
// everything its install takes; the compiles themselves prove nothing here,
// so each object this build holds already is copied from it, not compiled.
TEST(InstallAfterStartTest, TheBuildOfTheStartScriptInstalls)
{
    const QStringList build = startScriptsBuild();
    ASSERT_FALSE(build.isEmpty()) << "scripts/start.sh has no build step";
    const QString tree = QStringLiteral(HYT_BINARY_DIR "/tests/install-after-start");
    // Also true when the tree does not exist yet, as on a first run.
    ASSERT_TRUE(QDir(tree).removeRecursively());
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HYT_BUILD_DIR"), tree);
    environment.insert(QStringLiteral("CMAKE_BUILD_PARALLEL_LEVEL"), QStringLiteral("2"));
    // Semicolons separate the elements of a CMake list: sh runs the script, and a configured
    // launcher follows as a further argument.
    QString launcher = QStringLiteral("sh;" HYT_SOURCE_DIR "/tests/build/reuse-objects.sh");
    if (!QStringLiteral(HYT_CXX_LAUNCHER).isEmpty())
        launcher += QStringLiteral(";" HYT_CXX_LAUNCHER);
    environment.insert(QStringLiteral("CMAKE_CXX_COMPILER_LAUNCHER"), launcher);
    environment.insert(QStringLiteral("HYT_REUSE_TREE"), QStringLiteral(HYT_BINARY_DIR));
    ASSERT_NO_FATAL_FAILURE(run(build, environment, 840000));
    ASSERT_NO_FATAL_FAILURE(run({QStringLiteral(HYT_CMAKE_COMMAND), QStringLiteral("--install"), tree,
                                 QStringLiteral("--prefix"), prefix.path()},
                                environment, 60000));

    const QString installed = prefix.path();
    EXPECT_TRUE(QFileInfo(installed + QStringLiteral("/bin/hongyuetai")).isExecutable());
    // size() is 0 for a missing file, so this catches absent and empty files alike.
    for (const char *path : {"share/hongyuetai/rss.mdb", "share/hongyuetai/rss源地址.txt",
                             "share/hongyuetai/translations/qtbase_zh_CN.qm",
                             "share/applications/hongyuetai.desktop",
                             "share/metainfo/example.hongyuetai.hongyuetai.metainfo.xml",
                             "share/icons/hicolor/256x256/apps/hongyuetai.png", "share/man/man1/hongyuetai.1.gz",
                             "share/man/zh_CN/man1/hongyuetai.1.gz", "share/doc/hongyuetai/copyright",
                             "share/doc/hongyuetai/changelog.gz"})
        EXPECT_GT(QFileInfo(installed + u'/' + QString::fromUtf8(path)).size(), 0) << path;
    // Reached after failed EXPECTs too, but a fatal failure leaves the tree in place until the
    // next run removes it.
    QDir(tree).removeRecursively();
}

} // namespace

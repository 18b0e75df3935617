/*
 * Reads the autostart entry under a name derived from the executable's path and lets
 * AutostartSettings judge whether to ask. The same name serves for reading and writing, and
 * nothing is written without a Yes.
 */
#include "sources/AutostartPrompt.h"

#include "store/AutostartSettings.h"

namespace hyt {

const QString AutostartPrompt::question = QStringLiteral("需要开机自动启动吗？(如果是,请通过防火墙提示！)");
const QString AutostartPrompt::title = QStringLiteral("鸿阅台");

void AutostartPrompt::run(Autostart &autostart, const QString &executablePath, MessageBoxes &boxes,
                          QWidget *parent)
{
    const QString name = AutostartSettings::valueName(executablePath);
    if (!AutostartSettings::shouldOffer(autostart.read(name), executablePath))
        return;
    if (boxes.askYesNo(parent, question, title))
        autostart.write(name, AutostartSettings::expectedData(executablePath));
}

} // namespace hyt

/*
 * Derives the logon entry's name and data from the executable's path and compares a reading of the
 * entry with them.
 */
#include "store/AutostartSettings.h"

#include <QFileInfo>

namespace hyt {

QString AutostartSettings::valueName(const QString &executablePath)
{
    // Only the last extension goes: "a.b.exe" gives "a.b".
    return QFileInfo(executablePath).completeBaseName();
}

QString AutostartSettings::expectedData(const QString &executablePath)
{
    // Rebuilt from folder and base name, so "/x/a.exe" gives "/x/a" where Q_OS_WIN is not defined.
    QString data = QFileInfo(executablePath).absolutePath() + QLatin1Char('/') + valueName(executablePath);
#ifdef Q_OS_WIN
    data += QStringLiteral(".exe");
#endif
    return data;
}

bool AutostartSettings::isSet(const Autostart::Reading &reading, const QString &executablePath)
{
    return reading.status == Autostart::Status::Present
        && reading.data.compare(expectedData(executablePath), Qt::CaseSensitive) == 0;
}

bool AutostartSettings::shouldOffer(const Autostart::Reading &reading, const QString &executablePath)
{
    switch (reading.status) {
    case Autostart::Status::Missing:
        return true;
    case Autostart::Status::Present:
        return !isSet(reading, executablePath);
    case Autostart::Status::Failed:
        break;
    }
    return false;
}

} // namespace hyt

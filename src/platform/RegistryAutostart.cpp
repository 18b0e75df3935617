#include "platform/RegistryAutostart.h"

#ifdef Q_OS_WIN

#include <QSettings>

namespace hyt {

namespace {

// The user's own Run key: the machine's needs rights the reader, started as
// the user, does not have, and a per-user install has none to ask for.
const QString runKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");

// QSettings reads '/' and '\' as key separators: such a name would reach
// another key.
bool plainValueName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\');
}

QString commandLine(const QString &data)
{
    const bool blanks = data.contains(u' ') || data.contains(u'\t');
    return blanks ? QStringLiteral("\"") + data + QStringLiteral("\"") : data;
}

QString commandData(const QString &value)
{
    const bool wholeQuoted = value.size() >= 2 && value.startsWith(u'"') && value.indexOf(u'"', 1) == value.size() - 1;
    return wholeQuoted ? value.mid(1, value.size() - 2) : value;
}

} // namespace

Autostart::Reading RegistryAutostart::read(const QString &name)
{
    if (!plainValueName(name))
        return {Status::Failed, {}};
    QSettings run(runKey, QSettings::NativeFormat);
    if (run.status() != QSettings::NoError)
        return {Status::Failed, {}};
    if (!run.contains(name))
        return {Status::Missing, {}};
    return {Status::Present, commandData(run.value(name).toString())};
}

bool RegistryAutostart::write(const QString &name, const QString &data)
{
    if (!plainValueName(name))
        return false;
    QSettings run(runKey, QSettings::NativeFormat);
    run.setValue(name, commandLine(data));
    run.sync();
    return run.status() == QSettings::NoError;
}

bool RegistryAutostart::remove(const QString &name)
{
    if (!plainValueName(name))
        return false;
    QSettings run(runKey, QSettings::NativeFormat);
    run.remove(name);
    run.sync();
    return run.status() == QSettings::NoError;
}

} // namespace hyt

#endif

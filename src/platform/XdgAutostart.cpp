/*
 * Keeps one logon entry per name as a small key file in an autostart folder, and turns its Exec
 * line back into plain data. Writing runs the data through percent doubling, Exec quoting and then
 * the key file's escapes; reading undoes the three in reverse order, so a change in one direction
 * needs its counterpart in the other. The public calls start from entryPath and give up when it
 * returns an empty path. The folder is the only state held, and the file is opened anew on each
 * read.
 */
#include "platform/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

namespace hyt {

namespace {

// Compared whole when reading, so any other group header ends the entry.
const QString entryGroup = QStringLiteral("[Desktop Entry]");

QString defaultFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Without a config folder "/autostart" would be a path at the root.
    return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
}

// The characters a desktop entry reserves in an Exec argument, plus the
// control characters that would otherwise split or end the line.
bool needsQuotes(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    // Unquoted, an empty argument would leave nothing after "Exec=" and read back as no command.
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

QString quoted(const QString &argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        // The same four characters that execArguments unescapes inside quotes; the two sets must
        // stay equal.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

QString execArgument(const QString &data)
{
    // A lone % starts a field code in an Exec line, so it is doubled: /opt/a b% is written as
    // "/opt/a b%%", quotes included.
    QString argument = data;
    argument.replace(u'%', QStringLiteral("%%"));
    return needsQuotes(argument) ? quoted(argument) : argument;
}

// The key file's own string escapes, applied outside the Exec quoting.
QString escapedValue(const QString &value)
{
    // Runs over text that is already quoted, so one backslash in the data ends as four in the
    // file: quoting makes it two, and this pass doubles each.
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescapedValue(const QString &value)
{
    // One pass from left to right, so an escaped backslash followed by n gives a backslash and an
    // n, not a line break. An unknown escape, or a backslash at the very end, is kept as it
    // stands.
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case u's': out += u' '; break;
        case u'n': out += u'\n'; break;
        case u't': out += u'\t'; break;
        case u'r': out += u'\r'; break;
        case u'\\': out += u'\\'; break;
        default: out += c; out += next;
        }
    }
    return out;
}

QString withSinglePercents(const QString &argument)
{
    // Takes one % from each pair, so %%%% gives %%. A single one, as in %u, stays: field codes are
    // not expanded.
    QString out;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        out += argument.at(i);
        if (argument.at(i) == u'%' && i + 1 < argument.size() && argument.at(i + 1) == u'%')
            ++i;
    }
    return out;
}

// Splits an Exec command line into its arguments; nothing when a quote is
// left open.
std::optional<QStringList> execArguments(const QString &command)
{
    QStringList arguments;
    QString current;
    // Kept apart from current being empty, so that "" counts as an argument while a run of blanks
    // adds none.
    bool inArgument = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (inQuotes) {
            if (c == u'"') {
                // Ends the quoted stretch but not the argument, which runs on to the next blank:
                // a"b c"d is the one argument ab cd.
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < command.size()
                       && QStringLiteral("\"`$\\").contains(command.at(i + 1))) {
                current += command.at(++i);
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                arguments << withSinglePercents(current);
            current.clear();
            inArgument = false;
        } else {
            inArgument = true;
            if (c == u'"')
                inQuotes = true;
            else
                current += c;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inArgument)
        arguments << withSinglePercents(current);
    return arguments;
}

// A command with arguments reads back with every part quoted, so it can
// never equal a single program path.
QString commandData(const QStringList &arguments)
{
    // The list must not be empty; read rules that out before it calls. The arguments app and -x
    // come back as "app" "-x".
    if (arguments.size() == 1)
        return arguments.first();
    QStringList parts;
    for (const QString &argument : arguments)
        parts << quoted(argument);
    return parts.join(u' ');
}

// An unset exec means that no Exec key was found in the entry group.
struct EntryFields {
    std::optional<QString> exec;
    bool hidden = false;
};

EntryFields entryFields(const QString &text)
{
    // The first Exec counts, but the last Hidden does. Keys are compared whole, so a key with a
    // suffix such as Exec[x] is passed over.
    EntryFields fields;
    bool inEntry = false;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            inEntry = trimmed == entryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntry || trimmed.startsWith(u'#') || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Trimmed before unescaping, so a blank written as \s at either end of the value survives.
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Exec") && !fields.exec)
            fields.exec = unescapedValue(value);
        else if (key == QLatin1String("Hidden"))
            fields.hidden = value == QLatin1String("true");
    }
    return fields;
}

QByteArray entryText(const QString &data)
{
    // The escapes go around the finished Exec argument, never inside it. For /opt/a b the line is
    // Exec="/opt/a b".
    const QString text = entryGroup + u'\n'
        + QStringLiteral("Type=Application\n")
        + QStringLiteral("Name=鸿阅台\n")
        + QStringLiteral("Exec=") + escapedValue(execArgument(data)) + u'\n'
        + QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool plainFileName(const QString &name)
{
    // A slash would point into another folder, and a null character cannot be part of a file name.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace

XdgAutostart::XdgAutostart(QString folder)
    : m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
}

Autostart::Reading XdgAutostart::read(const QString &name)
{
    const QString path = entryPath(name);
    // A folder that is merely not there yet passes this test, and the entry then reads as Missing
    // rather than Failed.
    if (path.isEmpty() || !folderUsable())
        return {Status::Failed, {}};
    const QFileInfo info(path);
    if (!info.exists())
        return {Status::Missing, {}};
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return {Status::Failed, {}};
    const EntryFields fields = entryFields(QString::fromUtf8(file.readAll()));
    // Asked before the command is looked at, so a hidden entry without a usable Exec is still
    // Missing, not Failed.
    if (fields.hidden)
        return {Status::Missing, {}};
    const std::optional<QStringList> arguments = fields.exec ? execArguments(*fields.exec) : std::nullopt;
    // A missing Exec, an open quote and a blank command all end here.
    if (!arguments || arguments->isEmpty())
        return {Status::Failed, {}};
    return {Status::Present, commandData(*arguments)};
}

bool XdgAutostart::write(const QString &name, const QString &data)
{
    const QString path = entryPath(name);
    if (path.isEmpty() || data.contains(QChar(0)) || !QDir().mkpath(m_folder))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous entry whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = entryText(data);
    return file.write(text) == text.size() && file.commit();
}

bool XdgAutostart::remove(const QString &name)
{
    const QString path = entryPath(name);
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // exists() follows links, so a link to a vanished target must be asked for separately or it
    // would stay behind. An entry that is already gone counts as removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    return !info.isDir() && QFile::remove(path);
}

bool XdgAutostart::folderUsable() const
{
    // The folder may not exist yet; the nearest part of it that does must be
    // a folder, or nothing can ever be written there.
    QFileInfo info(m_folder);
    // With only /home/u present, /home/u/.config/autostart climbs two steps and is judged by
    // /home/u.
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        // The root is its own parent; without this test the climb would not end there.
        if (parent == info.absoluteFilePath())
            return false;
        info = QFileInfo(parent);
    }
    return info.isDir();
}

QString XdgAutostart::entryPath(const QString &name) const
{
    // A relative folder would make the path depend on the current directory, so it is refused.
    if (m_folder.isEmpty() || !QDir::isAbsolutePath(m_folder) || !plainFileName(name))
        return {};
    return m_folder + u'/' + name + QStringLiteral(".desktop");
}

} // namespace hyt

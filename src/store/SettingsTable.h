#pragma once

#include <QString>

#include <optional>

namespace hyt {

class DatabaseView;

// The settings table csb: named flags, a row each (csm the name, cs the flag
// as the store keeps it). It works through a view the caller keeps, which it
// points at the table; the caller names the file.
class SettingsTable {
public:
    // Start in the tray, the main window hidden.
    static QString startHidden() { return QStringLiteral("yc"); }
    // Closing the main window hides it in the tray instead of ending the program.
    static QString closeHides() { return QStringLiteral("gb"); }
    static QString table() { return QStringLiteral("csb"); }

    explicit SettingsTable(DatabaseView &view) : m_view(view) {}

    // Points the view at the table and reads it; false when it cannot be read.
    bool open();
    // The flag named `name`; none when no row has that name or it cannot be read.
    std::optional<bool> flag(const QString &name);
    // False, and nothing changes, when no row has that name or the save fails.
    bool setFlag(const QString &name, bool on);

private:
    bool find(const QString &name);

    DatabaseView &m_view;
};

} // namespace hyt

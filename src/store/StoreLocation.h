#pragma once

#include <QString>

namespace hyt {

// The one folder that holds the reader's files: the database rss.mdb, the
// list of built-in feed addresses and the settings file hongyuetai.ini.
//
// Rule:
// - The executable's folder when it already holds rss.mdb: the portable
//   layout (Windows, a build tree, an unpacked folder). A rss.mdb there that
//   the user keeps read-only stays so (notice ReadOnlyDatabase). But when
//   nothing can be made in that folder (unpacked under Program Files, a
//   locked stick), the user's data folder, filled from the portable folder as
//   an install is from share/ (notice PortableFolderLocked).
// - Otherwise, when the delivered files sit in an installed layout (the
//   program in bin/, its files in share/hongyuetai/), the user's data folder,
//   whatever the rights on bin/: an installed program never writes beside
//   itself, not even when run by root or from a prefix of the user's own.
// - With neither, the executable's folder when it is writable, else the
//   user's data folder.
// provide() copies the delivered files that are missing into the chosen
// folder; a file that exists there is never replaced or touched, except a
// database that holds nothing (EmptyDatabase), which the delivered one replaces.
// With nothing delivered (the portable layout), a database of 0 bytes or
// without a single table gets the program's own tables (StoreSchema).
class StoreLocation {
public:
    // The running program: its folder, QStandardPaths::AppDataLocation and
    // ../share/hongyuetai beside its folder.
    static StoreLocation forThisProgram();
    static StoreLocation choose(const QString &executableFolder, const QString &userDataFolder,
                                const QString &deliveredFolder);

    // What the user must be told about the choice, once.
    enum class Notice {
        None,
        PortableFolderLocked,   // said by the start whose provide() copied the database
        ReadOnlyDatabase,       // said by every start: nothing will be stored
    };
    Notice notice() const;

    QString folder() const { return m_folder; }
    QString databasePath() const;
    QString addressListPath() const;
    QString settingsPath() const;
    // Where provide() copies from; empty when the files are used where they were delivered.
    QString deliveredFolder() const { return m_delivered; }

    // Makes the folder and copies each missing delivered file into it, the
    // database also in place of one that holds nothing; with nothing
    // delivered, makes the tables of a database that has none.
    // False when a file that was missing could not be made.
    bool provide() const;

    static QString databaseName() { return QStringLiteral("rss.mdb"); }
    static QString addressListName() { return QStringLiteral("rss源地址.txt"); }
    static QString settingsName() { return QStringLiteral("hongyuetai.ini"); }

private:
    QString m_folder;
    QString m_delivered;
    Notice m_notice = Notice::None;
    mutable bool m_copiedDatabase = false;
};

} // namespace hyt

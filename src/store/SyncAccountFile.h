#pragma once

#include <QString>

#include <optional>

namespace hyt {

// The account the reader syncs with: the server's address and the user's
// name, in "sync-account.ini" beside the database (section [account], keys
// server and user). Never its password, which the credential store keeps
// under passwordKey(), and nothing of it in rss.mdb. No file, no account.
class SyncAccountFile {
public:
    struct Account {
        QString serverAddress;
        QString userName;
        friend bool operator==(const Account &, const Account &) = default;
    };

    // The file beside the database at `databasePath`.
    explicit SyncAccountFile(const QString &databasePath);

    static QString fileName() { return QStringLiteral("sync-account.ini"); }
    static QString passwordKey() { return QStringLiteral("sync-account"); }
    const QString &path() const { return m_path; }

    // None when no account is set (no file, or one without a server or a name).
    std::optional<Account> load() const;
    // False when the file could not be written; the last account then stays.
    bool save(const Account &account) const;
    // Deletes the file; false when it is there and could not be deleted.
    bool forget() const;

private:
    QString m_path;
};

} // namespace hyt

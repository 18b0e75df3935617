#pragma once

#include <QString>
#include <QTemporaryDir>

namespace hyt::test {

// A copy of a database file in a folder that nobody may write, root
// included: the file and the folder carry the immutable attribute, as good as
// read-only media. locked() is false where the file system cannot do that.
class ReadOnlyCopy {
public:
    explicit ReadOnlyCopy(const QString &database);
    ~ReadOnlyCopy();
    ReadOnlyCopy(const ReadOnlyCopy &) = delete;
    ReadOnlyCopy &operator=(const ReadOnlyCopy &) = delete;

    bool locked() const { return m_locked; }
    QString folder() const { return m_folder; }
    QString path() const { return m_folder + QStringLiteral("/rss.mdb"); }

private:
    QTemporaryDir m_dir;
    QString m_folder;
    bool m_locked = false;
};

} // namespace hyt::test

#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace hyt::bench {

// A copy of the delivered database in a temporary folder, without its
// built-in sources, with a side connection for bulk arranging.
class BenchDatabase {
public:
    BenchDatabase();
    ~BenchDatabase();

    QString path() const { return m_dir.path() + QStringLiteral("/rss.mdb"); }
    bool exec(const QString &sql);
    QVariant scalar(const QString &sql);
    // Fills newrss with `count` items of realistic size, in one transaction.
    void fillItems(int count);
    // A copy of the file as it stands, its log checkpointed into it, beside
    // it under `name`; gives its path.
    QString copy(const QString &name);

private:
    QTemporaryDir m_dir;
    QString m_connection;
};

} // namespace hyt::bench

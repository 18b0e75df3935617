#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace hyt::test {

// A fresh copy of the delivered rss.mdb in a temporary folder, with a side
// connection of its own for arranging and checking rows.
class TempDatabase {
public:
    TempDatabase();
    ~TempDatabase();

    QString folder() const { return m_dir.path(); }
    QString path() const;

    // Runs one statement on the side connection; fails the test when it fails.
    void exec(const QString &sql);
    // The first column of the first row of a query, or an invalid QVariant.
    QVariant scalar(const QString &sql);
    // One column of every row of a query, joined by newlines.
    QString joined(const QString &sql, int column = 0);

private:
    QTemporaryDir m_dir;
    QString m_connection;
};

} // namespace hyt::test

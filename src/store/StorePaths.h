#pragma once

#include <QString>

namespace hyt {

// Where the store's files live: always beside the executable, whatever the
// current directory is.
class StorePaths {
public:
    // The executable's folder joined with "/rss.mdb".
    static QString databasePath();
    static QString databasePathIn(const QString &folder);
};

} // namespace hyt

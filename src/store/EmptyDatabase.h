#pragma once

#include <QString>

namespace hyt {

// Tells a database file that holds nothing of the user's: what a failed copy
// or an interrupted first start leaves behind.
class EmptyDatabase {
public:
    // True for a file of 0 bytes, or an SQLite file with no rssid table and no
    // row in any table, with no journal or write-ahead log beside it. Anything
    // that cannot be read, or is no SQLite file, is not empty: it may be the user's.
    static bool holdsNothing(const QString &path);
};

} // namespace hyt

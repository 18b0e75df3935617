#pragma once

#include <QString>

namespace hyt {

// Moves everything the write-ahead log holds into the database file itself,
// so that the file copied alone (a backup, a move) holds every commit.
//
// Contract: synchronous, on a connection of its own that it closes again. It
// waits at most `waitMs` for a writer on another connection; readers are left
// alone. True when the file holds every committed page afterwards (whether or
// not the log could also be emptied), or when the file uses no log. Never
// creates, replaces or truncates the database file.
class LogCheckpoint {
public:
    static bool merge(const QString &databasePath, int waitMs = 2000);
};

} // namespace hyt

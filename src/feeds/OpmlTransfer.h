#pragma once

#include <QString>

namespace hyt {

// Moves the sources list in and out of OPML files, for the sources window and
// the command line alike.
//
// Import adds each feed of the file as a source with the update flag set,
// unless a source with the same address (letter case ignored, as the add row
// tests it) is stored already, or came earlier in the same file. Export
// writes every source, in the store's order; the file is replaced only once
// the whole list is written.
class OpmlTransfer {
public:
    struct Outcome {
        bool ok = false;
        int added = 0;
        int existing = 0;
        // Import: sources added, and feeds whose address was there already.
        // Export: `added` counts the sources written.
        // Why it failed, in plain Chinese for the user; empty when ok.
        QString error;
    };

    // Files above this size are refused.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    static Outcome importFile(const QString &databasePath, const QString &opmlPath);
    static Outcome exportFile(const QString &databasePath, const QString &opmlPath);
};

} // namespace hyt

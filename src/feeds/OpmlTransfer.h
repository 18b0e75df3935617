#pragma once

#include "feeds/OpmlReader.h"

#include <QString>

namespace hyt {

// Moves the sources list in and out of OPML files, for the sources window and
// the command line alike.
//
// Import normalises each feed's address (SourceAddress: blanks, feed: forms,
// a missing scheme) and adds it with the file's update flag (set when the file
// has none), unless a source with the same address is stored already or came
// earlier in the same file (SourceTable's rule). Only http and https addresses
// with a host are added: any other scheme (file:, javascript:, data:, smb:…)
// is skipped and counted. Time is linear in the file and the table.
// Export writes every source with an address, in the store's order, with its
// update flag; rows without an address are counted, not written. The file is
// replaced only once the whole list is written.
class OpmlTransfer {
public:
    struct Outcome {
        bool ok = false;
        // Import: sources added, and feeds whose address was there already.
        // Export: `added` counts the sources written.
        int added = 0;
        int existing = 0;
        // Import: feeds whose address is no http or https address.
        // Export: sources without an address.
        int skipped = 0;
        // Why it failed, in plain Chinese for the user; empty when ok.
        QString error;
    };

    // Files above this size are refused.
    static constexpr qint64 kMaxFileBytes = OpmlReader::kMaxBytes;

    static Outcome importFile(const QString &databasePath, const QString &opmlPath);
    static Outcome exportFile(const QString &databasePath, const QString &opmlPath);

    // What the user is told of how it went, in the window and on the console.
    static QString importReport(const Outcome &outcome);
    static QString exportReport(const Outcome &outcome);
};

} // namespace hyt

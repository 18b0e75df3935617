#pragma once

#include "app/CommandLine.h"

class QTextStream;

namespace hyt {

// The command line for scripts: `hongyuetai --import-opml FILE` adds the
// file's feeds to the sources, `hongyuetai --export-opml FILE` writes every
// source to it. Either runs without any window on the program's database and
// ends: exit code 0 on success; a message on `err` and 1 otherwise. A reader
// running on the same files is told after an import, so its sources window
// shows the new list.
class OpmlCommand {
public:
    // Inside a QCoreApplication; `request` is an import or an export.
    static int run(const CommandLine::Request &request, QTextStream &out, QTextStream &err);
};

} // namespace hyt

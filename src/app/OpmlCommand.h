#pragma once

namespace hyt {

// The command line for scripts: `hongyuetai --import-opml FILE` adds the
// file's feeds to the sources, `hongyuetai --export-opml FILE` writes every
// source to it. Either runs without any window on the program's database and
// ends: exit code 0 on success; a message on standard error and 1 otherwise.
class OpmlCommand {
public:
    // Whether the arguments ask for it; looked at before any application object exists.
    static bool asked(int argc, char **argv);
    // Runs it in place of the reader.
    static int run(int argc, char **argv);
};

} // namespace hyt

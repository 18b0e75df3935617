#pragma once

namespace hyt {

// The commands that need no window (help, version, the OPML modes, --quit, a
// command line given wrong): they run on a QCoreApplication, so no desktop,
// tray or web engine is ever touched, write to the console and end. Exit
// codes: 0 done (for --quit: no reader runs, or it has ended), 1 an OPML mode
// failed or the reader did not end within 10 s, 2 the command line was not
// understood (the usage goes to standard error).
class ConsoleCommand {
public:
    static int run(int argc, char **argv);
};

} // namespace hyt

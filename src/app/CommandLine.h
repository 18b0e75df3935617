#pragma once

#include <QString>
#include <QStringList>

namespace hyt {

// What the program's command line asks for:
//   hongyuetai [地址]                  the reader; with an address (a feed's
//                                      address, a feed: link or a feed file)
//                                      the sources window offers it for adding
//   hongyuetai --import-opml 文件       (also --import-opml=文件) adds a file's feeds
//   hongyuetai --export-opml 文件       writes every source to a file
//   hongyuetai --quit                  ends the reader that runs, waits for it to end
//   hongyuetai --help | --version
// Qt's own options (-platform, -session, -style…) pass through unnamed in the help.
class CommandLine {
public:
    enum class Action {
        Read,           // start the reader, or hand `address` to the one that runs
        Help,
        Version,
        ImportOpml,     // `file`
        ExportOpml,     // `file`
        Quit,           // end the running reader and wait for it
        Misused,        // an unknown option or a second address: the usage, exit code 2
        OpmlMisused,    // the OPML modes given wrong: `error`, exit code 1
    };
    struct Request {
        Action action = Action::Read;
        QString file;
        QString address;
        QString error;
    };

    // `arguments` begin with the program; a relative file path is taken from `workingFolder`.
    static Request parse(const QStringList &arguments, const QString &workingFolder);
    // The help text, in Chinese: the usage line, the options and the argument,
    // their descriptions in one column as a terminal shows them (a CJK
    // character is two columns wide).
    static QString help();
    // A feed: link as the address it stands for; other addresses as given,
    // a relative path to a file made absolute.
    static QString feedAddress(const QString &argument, const QString &workingFolder);
};

} // namespace hyt

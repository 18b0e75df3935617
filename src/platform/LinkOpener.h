#pragma once

#include <QString>
#include <QUrl>

namespace hyt {

class Shell;

// Opens links that come from feeds, pages and settings in the user's browser
// or mail program. Only web and mail links are handed over: a feed that links
// to a local file, a program or a script gets nothing opened. A mail link
// keeps only its address, subject, body, cc and bcc.
class LinkOpener {
public:
    explicit LinkOpener(Shell &shell) : m_shell(shell) {}

    // True when the link was handed to the shell.
    bool OpenLink(const QString &link);

    // The URL OpenLink would hand over, or an invalid one when it refuses.
    static QUrl webOrMailUrl(const QString &link);

private:
    Shell &m_shell;
};

} // namespace hyt

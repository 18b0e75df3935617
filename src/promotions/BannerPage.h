#pragma once

#include <QString>
#include <QStringList>

namespace hyt {

// The page of 24 shopping links the banner pane shows when its own page
// cannot be loaded. Captions and kinds are fixed; links come from the
// settings, row 1 then row 2, each row left to right.
class BannerPage {
public:
    // One link: kind 'A' or 'B' decides the tags around it.
    static QString fragment(char kind, const QString &link, const QString &caption);
    // The two rows, each its 12 fragments and "<br><br>".
    static QStringList rows(const QStringList &links);
    // The page, one entry per written line.
    static QStringList lines(const QStringList &links);
    // The lines, each ended by a line break.
    static QString document(const QStringList &links);
};

} // namespace hyt

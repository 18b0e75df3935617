#pragma once

#include <QString>

namespace hyt {

// One row of the news list: the title as the row's text, then link, author
// and date. A viewed item is drawn in red (colour value 255).
struct NewsListRow {
    QString title;
    QString link;
    QString author;
    QString date;
    bool viewed = false;

    friend bool operator==(const NewsListRow &, const NewsListRow &) = default;
};

} // namespace hyt

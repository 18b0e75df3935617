#pragma once

#include <QString>

namespace hyt {

// A feed that a web page names in its head.
struct FeedLink {
    QString address;   // absolute, http or https
    QString title;     // the link's title attribute, as written; may be empty

    friend bool operator==(const FeedLink &, const FeedLink &) = default;
};

} // namespace hyt

#pragma once

#include "feeds/RssDocument.h"
#include "support/QtPrinters.h"

#include <ostream>

namespace hyt {

// An item's fields in test failure messages (found by argument lookup).
inline void PrintTo(const RssItem &item, std::ostream *os)
{
    *os << "{title=";
    ::PrintTo(item.title, os);
    *os << " link=";
    ::PrintTo(item.link, os);
    *os << " pubDate=";
    ::PrintTo(item.pubDate, os);
    *os << " author=";
    ::PrintTo(item.author, os);
    *os << '}';
}

} // namespace hyt

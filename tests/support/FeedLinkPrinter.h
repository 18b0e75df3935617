#pragma once

#include "feeds/FeedLink.h"

#include <ostream>

namespace hyt {

// A page's feed by address and title in test failure messages (found by argument lookup).
inline void PrintTo(const FeedLink &link, std::ostream *os)
{
    *os << '{' << link.address.toStdString() << " \"" << link.title.toStdString() << "\"}";
}

} // namespace hyt

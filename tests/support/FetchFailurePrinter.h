#pragma once

#include "platform/FetchFailure.h"

#include <QMetaEnum>

#include <ostream>

namespace hyt {

// A failure's kind and detail by name in test failure messages (found by argument lookup).
inline void PrintTo(const FetchFailure &f, std::ostream *os)
{
    *os << '{' << QMetaEnum::fromType<FetchFailure::Kind>().valueToKey(int(f.kind)) << " status=" << f.httpStatus
        << " network=" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(f.networkError)
        << " bound=" << QMetaEnum::fromType<FetchFailure::Bound>().valueToKey(int(f.bound)) << " file=" << int(f.fileError)
        << " certificate=" << int(f.certificateError)
        << (f.wellFormed ? " well-formed" : "") << '}';
}

inline void PrintTo(FetchFailure::Kind kind, std::ostream *os)
{
    *os << QMetaEnum::fromType<FetchFailure::Kind>().valueToKey(int(kind));
}

} // namespace hyt

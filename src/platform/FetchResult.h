#pragma once

#include <QByteArray>
#include <QString>

namespace hyt {

// What one load by address produced. `ok` is false for every kind of failure
// (unreachable, timed out, over the size limit, HTTP error status, unsupported
// address); `body` is then empty and `error` says why, for logs only.
struct FetchResult {
    bool ok = false;
    QByteArray body;
    // The charset parameter of an HTTP Content-Type, lower case; empty when none
    // was given or the document came from a local file.
    QByteArray httpCharset;
    QString error;

    // What kind of failure it was, for the reader's own record of a source.
    enum class Failure { None, Unreachable, TimedOut, TooLarge, HttpStatus, BadAddress, NoFile, Unreadable };
    Failure failure = Failure::None;
    // The HTTP status of a Failure::HttpStatus.
    int httpStatus = 0;
};

} // namespace hyt

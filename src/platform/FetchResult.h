#pragma once

#include <QByteArray>
#include <QString>

namespace hyt {

// What one load by address produced. `ok` is false for every kind of failure
// (unreachable, timed out, over the size limit, HTTP error status, unsupported
// address); `body` is then empty and `error` says why, for logs only.
struct FetchResult {
    // The kind of a failure, for the user.
    enum class Failure {
        None,
        Unreachable,   // no connection, no such host or file, a transport error
        TimedOut,
        HttpStatus,    // the server answered with an error status: see httpStatus
        TooLarge,
        Unsupported,   // not an address the fetcher loads
        HeldBack,      // a pass load of a source that asked to be left alone for now
    };

    bool ok = false;
    QByteArray body;
    // The charset parameter of an HTTP Content-Type, lower case; empty when none
    // was given or the document came from a local file.
    QByteArray httpCharset;
    QString error;
    Failure failure = Failure::None;
    // The final HTTP status, 0 for local files and when no answer came.
    int httpStatus = 0;
    // A pass load answered 304: `ok`, with an empty body; the document is the
    // one the last pass load of this address read.
    bool notModified = false;
};

} // namespace hyt

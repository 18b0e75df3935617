#pragma once

#include <QByteArray>
#include <QString>

namespace hyt {

// What one load by address produced. `ok` is false for every kind of failure
// (unreachable, timed out, over the size limit, HTTP error status, unsupported
// address); `body` is then empty and `error` says why, for logs only.
struct FetchResult {
    // What kind of failure it was, for the reader's own record of a source.
    enum class Failure {
        None,
        Unreachable,   // no connection, no such host, a transport error
        TimedOut,
        TooLarge,
        HttpStatus,    // the server answered with an error status: see httpStatus
        BadAddress,    // not an address the fetcher loads
        NoFile,
        Unreadable,
        HeldBack,      // a pass load of a source that asked to be left alone for now
    };

    bool ok = false;
    QByteArray body;
    // The charset parameter of an HTTP Content-Type, lower case; empty when none
    // was given or the document came from a local file.
    QByteArray httpCharset;
    QString error;
    Failure failure = Failure::None;
    // The HTTP status of a Failure::HttpStatus, or of a success; 0 for local files.
    int httpStatus = 0;
    // A pass load answered 304: `ok`, with an empty body; the document is the
    // one the last pass load of this address read.
    bool notModified = false;
};

} // namespace hyt

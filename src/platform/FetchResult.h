#pragma once

#include "platform/FetchFailure.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace hyt {

// What one load by address produced. `ok` is false for every kind of failure
// (unreachable, timed out, over the size limit, HTTP error status, unsupported
// address); `body` is then empty, `failure` says what kind it was and `error`
// says why, for logs only.
struct FetchResult {
    bool ok = false;
    QByteArray body;
    // The charset parameter of an HTTP Content-Type, lower case; empty when none
    // was given or the document came from a local file.
    QByteArray httpCharset;
    QString error;
    FetchFailure failure;
    // Where a successful network load's body came from, after redirects; empty
    // for local files.
    QUrl url;
    // The HTTP status of a success, or the failure's; 0 for local files.
    int httpStatus = 0;
    // A pass load answered 304: `ok`, with an empty body; the document is the
    // one the last pass load of this address read.
    bool notModified = false;
};

} // namespace hyt

#pragma once

#include "platform/FetchResult.h"

#include <QString>

#include <functional>
#include <memory>

namespace hyt {

// Cancels its load when told to; destroying the ticket does not cancel.
class FetchTicket {
public:
    virtual ~FetchTicket() = default;
    // After cancel() the load's callback is never called.
    virtual void cancel() = 0;
};

// Loads a document by address, asynchronously.
//
// Contract:
// - Addresses: http and https URLs, file URLs and local file paths. Anything
//   else fails.
// - `done` is called exactly once (unless cancelled), on the thread that called
//   fetch(), from the event loop: never from inside fetch() itself.
// - A load fails when the source is unreachable, answers with an HTTP error
//   status, takes longer than the time limit, or is larger than the size limit
//   (after gzip decompression). A failed load never delivers a partial body.
// - Redirects are followed up to a limit, never from https down to http.
// - Concurrency is bounded per host and in all; loads over the bound wait in
//   the order they were asked for.
class Fetcher {
public:
    using Done = std::function<void(const FetchResult &)>;

    virtual ~Fetcher() = default;
    virtual std::shared_ptr<FetchTicket> fetch(const QString &address, Done done) = 0;
};

} // namespace hyt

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

    // A load for the update passes, under the same contract, and polite about it:
    // - It sends the validators (ETag, Last-Modified) of the last pass load of
    //   this address that the server answered with a document; a 304 is then
    //   `ok` and `notModified`. Validators are kept in memory for the run only.
    // - After an answer 429 or 503 with Retry-After to any load, pass loads of
    //   that address fail at once (HeldBack) until the time given, at most a day.
    // A plain fetch() never sends validators and is never held back.
    virtual std::shared_ptr<FetchTicket> fetchForPass(const QString &address, Done done)
    {
        return fetch(address, std::move(done));
    }

    // The next pass load of `address` sends no validators: what the last one
    // brought could not be kept, so its document is wanted whole again.
    virtual void forgetDocument(const QString &address) { (void)address; }
};

} // namespace hyt

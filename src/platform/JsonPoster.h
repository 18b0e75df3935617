#pragma once

#include "platform/Fetcher.h"

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <memory>

namespace hyt {

// Posts a JSON body to a web service and hands back its answer, asynchronously.
//
// Contract: the Fetcher's, for http and https addresses only.
// - `done` is called exactly once (unless cancelled), on the calling thread,
//   from the event loop: never from inside post() itself.
// - The answer is bounded as every load is: in time, in size (an announced or
//   growing body over the limit is cut off unread, never held whole), in
//   redirects; a certificate that is refused fails with its reason. An HTTP
//   error status fails and its body is dropped.
// - The body is sent as application/json, through the proxy the program's
//   setting names, as the Fetcher's loads are.
class JsonPoster {
public:
    using Done = std::function<void(const FetchResult &)>;

    virtual ~JsonPoster() = default;
    virtual std::shared_ptr<FetchTicket> post(const QUrl &address, const QByteArray &json, Done done) = 0;
};

} // namespace hyt

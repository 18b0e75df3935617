#pragma once

#include "feeds/FeedWorker.h"
#include "feeds/RssDocument.h"
#include "platform/Fetcher.h"

#include <functional>
#include <memory>
#include <optional>

namespace hyt {

// Fetch, decode and parse in one step. The fetch runs on the calling thread;
// decoding and parsing run on the reader's worker thread, so a document never
// holds up the caller. Nothing read (load failed, or the document is not
// well-formed) is std::nullopt: the "not finished" ready state.
//
// Callbacks come on the thread that made the reader, from its event loop and
// never from inside read(). Cancelling the ticket means the callback is never
// called; destroying it does not cancel.
class FeedReader {
public:
    using Done = std::function<void(std::optional<RssDocument>)>;
    // The same, with why nothing could be read (a SourceFetchLog text; empty
    // when a document was read).
    using Reported = std::function<void(std::optional<RssDocument>, const QString &failure)>;
    // Turns a document's bytes and the HTTP charset into the document, or
    // into nothing and why (readBytes).
    using Parse = std::function<std::optional<RssDocument>(const QByteArray &bytes, const QByteArray &httpCharset,
                                                           QString *parseError)>;

    explicit FeedReader(Fetcher &fetcher, Parse parse = &FeedReader::readBytes);
    ~FeedReader();
    FeedReader(const FeedReader &) = delete;
    FeedReader &operator=(const FeedReader &) = delete;

    std::shared_ptr<FetchTicket> read(const QString &address, Done done);
    std::shared_ptr<FetchTicket> readReporting(const QString &address, Reported done);

    // Reads, then hands the document and why nothing was read to `work` on
    // the worker thread, and the work's result to `done` here.
    template <typename Result>
    std::shared_ptr<FetchTicket> read(const QString &address,
                                      std::function<Result(std::optional<RssDocument> &, const QString &failure)> work,
                                      std::function<void(Result &)> done)
    {
        auto ticket = std::make_shared<Ticket>();
        const QString request = requestAddress(address);
        ticket->fetch = fetch(request, [this, request, client = ticket->client, work = std::move(work),
                                        done = std::move(done)](const FetchResult &result) {
            m_worker.run<Result>(
                client,
                [parse = m_parse, request, work, result] {
                    QString failure;
                    std::optional<RssDocument> document = readResult(parse, request, result, failure);
                    return work(document, failure);
                },
                done);
        });
        return ticket;
    }

    FeedWorker &worker() { return m_worker; }

    // `parseError`, when given, receives why the text did not parse.
    static std::optional<RssDocument> readBytes(const QByteArray &bytes, const QByteArray &httpCharset = {},
                                                QString *parseError = nullptr);

private:
    class Ticket : public FetchTicket {
    public:
        void cancel() override;
        FeedWorker::Client client;
        std::shared_ptr<FetchTicket> fetch;
    };

    static QString requestAddress(const QString &address);
    // Worker thread: the document a load brought, or nullopt and why not.
    static std::optional<RssDocument> readResult(const Parse &parse, const QString &request, const FetchResult &result,
                                                 QString &failure);
    std::shared_ptr<FetchTicket> fetch(const QString &request, Fetcher::Done done);

    Fetcher &m_fetcher;
    Parse m_parse;
    FeedWorker::Client m_alive;
    FeedWorker m_worker;
};

} // namespace hyt

#pragma once

#include "feeds/FeedLink.h"
#include "feeds/FeedRead.h"
#include "feeds/FeedWorker.h"
#include "feeds/ParsePool.h"
#include "feeds/RssDocument.h"
#include "platform/Fetcher.h"

#include <functional>
#include <memory>
#include <optional>

namespace hyt {

// Fetch, decode and parse in one step. The fetch runs on the calling thread;
// decoding and parsing run on the reader's worker thread (a pass's on its
// parse pool), so a document never holds up the caller. What an add reads is decoded, parsed and scanned on a
// thread of its own, so that a page a person gave never holds up the passes
// stored on the worker. Nothing read (load failed, or the document is not
// well-formed) is std::nullopt.
//
// There is one read for each purpose. Callbacks come on the thread that made
// the reader, from its event loop and never from inside the read's call.
// Cancelling the ticket means the callback is never called; destroying it does
// not cancel.
class FeedReader {
public:
    // What an add reads: the document, or nothing and why (none when a feed was
    // read; a well-formed document that is no feed comes with its failure and
    // lists as empty), and when the address answered with a web page instead of
    // a feed, the feeds that page names (PageFeedLinks).
    struct Added {
        std::optional<RssDocument> document;
        FetchFailure failure;
        QList<FeedLink> feeds;
    };
    // Turns a document's bytes and the HTTP charset into the document, or
    // into nothing and why (readBytes). `address` is where it came from.
    // Called on several threads at once.
    using Parse = std::function<std::optional<RssDocument>(const QByteArray &bytes, const QByteArray &httpCharset,
                                                           const QString &address, QString *parseError)>;

    explicit FeedReader(Fetcher &fetcher, Parse parse = &FeedReader::readBytes);
    ~FeedReader();
    FeedReader(const FeedReader &) = delete;
    FeedReader &operator=(const FeedReader &) = delete;

    // Showing a source: reads it in full, then hands the document (as an add
    // gets it) and why nothing was read to `work` on the worker thread, and
    // the work's result to `done` here.
    template <typename Result>
    std::shared_ptr<FetchTicket> readToShow(const QString &address,
                                            std::function<Result(std::optional<RssDocument> &, const FetchFailure &failure)> work,
                                            std::function<void(Result &)> done)
    {
        return load<Result>(
            m_worker, address, false,
            [work = std::move(work)](const Parse &parse, const QString &request, const FetchResult &result) {
                FetchFailure failure;
                std::optional<RssDocument> document = readResult(parse, request, result, failure);
                return work(document, failure);
            },
            std::move(done));
    }

    // Adding a source, or the feed its page named: reads it in full and looks
    // for feeds in what turned out to be a web page.
    std::shared_ptr<FetchTicket> readToAdd(const QString &address, std::function<void(Added)> done);

    // An update pass: a polite load (Fetcher::fetchForPass), told apart from
    // failures when the document is unchanged or the source was held back. The
    // load is decoded and parsed on the reader's parse pool, several at once;
    // the read then goes to `work` on the worker thread, in the order the
    // parses finish (not the order of the calls), and the work's result to
    // `done` here. A ticket cancelled while its load is parsed never reaches
    // `work`.
    template <typename Result>
    std::shared_ptr<FetchTicket> readForPass(const QString &address, std::function<Result(FeedRead &)> work,
                                             std::function<void(Result &)> done)
    {
        auto ticket = std::make_shared<Ticket>();
        const QString request = requestAddress(address);
        ticket->fetch = fetch(request, true, [this, request, token = ticket->token, work = std::move(work),
                                              done = std::move(done)](const FetchResult &result) {
            m_parsePool.run(token, [this, request, token, work, done, result = result]() mutable {
                FeedRead read = passRead(m_parse, request, result);
                // The bytes are not needed while the read waits for the worker.
                result = {};
                m_worker.run<Result>(
                    token, [work = std::move(work), read = std::move(read)]() mutable { return work(read); },
                    std::move(done));
            });
        });
        return ticket;
    }

    // The promotion list: its document as an add gets it, or nothing when
    // none could be read.
    std::shared_ptr<FetchTicket> readPromotions(const QString &address,
                                                std::function<void(std::optional<RssDocument>)> done);

    FeedWorker &worker() { return m_worker; }
    // The next pass read of `address` loads its document whole, unchanged or not.
    void forgetDocument(const QString &address) { m_fetcher.forgetDocument(requestAddress(address)); }

    // Any format FeedParser knows; relative Atom links resolve against
    // `address`. `parseError`, when given, receives why the text did not parse.
    static std::optional<RssDocument> readBytes(const QByteArray &bytes, const QByteArray &httpCharset = {},
                                                const QString &address = {}, QString *parseError = nullptr);

private:
    class Ticket : public FetchTicket {
    public:
        void cancel() override;
        CancelToken token;
        std::shared_ptr<FetchTicket> fetch;
    };

    // Loads (a pass load when `forPass`), then hands what the load brought to
    // `work` on `worker`'s thread, and the work's result to `done` here.
    template <typename Result>
    std::shared_ptr<FetchTicket> load(FeedWorker &worker, const QString &address, bool forPass,
                                      std::function<Result(const Parse &, const QString &request, const FetchResult &)> work,
                                      std::function<void(Result &)> done)
    {
        auto ticket = std::make_shared<Ticket>();
        const QString request = requestAddress(address);
        ticket->fetch = fetch(request, forPass, [this, &worker, request, token = ticket->token, work = std::move(work),
                                                 done = std::move(done)](const FetchResult &result) {
            worker.run<Result>(
                token, [parse = m_parse, request, work, result] { return work(parse, request, result); }, done);
        });
        return ticket;
    }

    static QString requestAddress(const QString &address);
    // Worker thread: the document a load brought, or nullopt and why not. A
    // well-formed document that is no feed is kept, with its failure.
    static std::optional<RssDocument> readResult(const Parse &parse, const QString &request, const FetchResult &result,
                                                 FetchFailure &failure);
    // Parse pool: what a pass load brought.
    static FeedRead passRead(const Parse &parse, const QString &request, const FetchResult &result);
    std::shared_ptr<FetchTicket> fetch(const QString &request, bool forPass, Fetcher::Done done);

    Fetcher &m_fetcher;
    Parse m_parse;
    CancelToken m_alive;
    FeedWorker m_worker;
    FeedWorker m_addWorker;
    // Last, so that it goes first: the parses under way finish while the
    // workers they hand on to still stand.
    ParsePool m_parsePool;
};

} // namespace hyt
